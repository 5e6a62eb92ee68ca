#include "framework/save_dialog_record.h"

namespace tovi::framework {

// Absolute and without "." or ".." parts, so one file has one spelling.
std::filesystem::path SaveDialogRecord::normal_form(std::filesystem::path const& path)
{
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

void SaveDialogRecord::remember(std::filesystem::path const& chosen)
{
    std::lock_guard lock(m_mutex);
    m_chosen.insert(normal_form(chosen));
}

bool SaveDialogRecord::was_chosen(std::filesystem::path const& path) const
{
    std::lock_guard lock(m_mutex);
    return m_chosen.contains(normal_form(path));
}

}  // namespace tovi::framework
