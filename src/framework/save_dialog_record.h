#pragma once
// The files the user picked in a save dialog of ours. The dialog plugin remembers each path it
// hands to a page; commands that write a file a page names check the path here first, so a page
// can only write where the user pointed. Any thread.

#include <filesystem>
#include <mutex>
#include <set>

namespace tovi::framework {

class SaveDialogRecord {
public:
    void remember(std::filesystem::path const& chosen);
    bool was_chosen(std::filesystem::path const& path) const;

private:
    static std::filesystem::path normal_form(std::filesystem::path const& path);
    mutable std::mutex m_mutex;
    std::set<std::filesystem::path> m_chosen;
};

}  // namespace tovi::framework
