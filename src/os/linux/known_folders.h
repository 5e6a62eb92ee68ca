#pragma once
// Known folders from the XDG base directories: LocalAppData is $XDG_DATA_HOME (or ~/.local/share),
// Profile is $HOME, Temp is $TMPDIR (or /tmp).

#include "os/known_folders.h"
#include "os/linux/environment.h"

namespace tovi::os::lnx {

class KnownFolders final : public os::KnownFolders {
public:
    KnownFolders();
    explicit KnownFolders(Environment environment);

    std::optional<std::filesystem::path> folder(KnownFolder which) const override;
    std::optional<std::filesystem::path> working_directory() const override;

private:
    std::optional<std::filesystem::path> absolute_variable(char const* name) const;
    Environment m_environment;
};

}  // namespace tovi::os::lnx
