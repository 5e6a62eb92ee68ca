#pragma once
// Known folders of the simulated desktop, all inside one temporary folder that the desktop creates
// and removes: LocalAppData, the profile, the temporary folder and the program's own folder.

#include "os/known_folders.h"

#include <filesystem>
#include <mutex>
#include <set>

namespace tovi::sim {

class KnownFolders final : public os::KnownFolders {
public:
    explicit KnownFolders(std::filesystem::path root);

    std::optional<std::filesystem::path> folder(os::KnownFolder which) const override;
    std::optional<std::filesystem::path> working_directory() const override;

    // The folder becomes unknown to the program, as when the shell cannot resolve it.
    void make_unknown(os::KnownFolder which);

private:
    std::filesystem::path m_root;
    mutable std::mutex m_mutex;
    std::set<os::KnownFolder> m_unknown;
};

}  // namespace tovi::sim
