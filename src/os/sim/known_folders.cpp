#include "os/sim/known_folders.h"

namespace tovi::sim {
namespace {

std::filesystem::path relative_path(os::KnownFolder which)
{
    switch (which) {
    case os::KnownFolder::LocalAppData: return "Users/user/AppData/Local";
    case os::KnownFolder::Profile: return "Users/user";
    case os::KnownFolder::Temp: return "Users/user/AppData/Local/Temp";
    }
    return {};
}

}  // namespace

KnownFolders::KnownFolders(std::filesystem::path root) : m_root(std::move(root))
{
    for (auto which : {os::KnownFolder::LocalAppData, os::KnownFolder::Profile, os::KnownFolder::Temp})
        std::filesystem::create_directories(m_root / relative_path(which));
    std::filesystem::create_directories(m_root / "Program Files/Tovi");
}

std::optional<std::filesystem::path> KnownFolders::folder(os::KnownFolder which) const
{
    std::lock_guard lock(m_mutex);
    if (m_unknown.contains(which))
        return std::nullopt;
    return m_root / relative_path(which);
}

std::optional<std::filesystem::path> KnownFolders::working_directory() const { return m_root / "Program Files/Tovi"; }

void KnownFolders::make_unknown(os::KnownFolder which)
{
    std::lock_guard lock(m_mutex);
    m_unknown.insert(which);
}

}  // namespace tovi::sim
