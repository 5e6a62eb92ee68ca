#pragma once
// Known folders from the XDG base directories: LocalAppData is $XDG_DATA_HOME (or ~/.local/share),
// Profile is $HOME, Temp is $TMPDIR (or /tmp).

#include "os/known_folders.h"

#include <functional>
#include <string>

namespace os::lnx {

class KnownFolders final : public os::KnownFolders {
public:
    // Reads a variable of the environment; empty when unset. Tests pass their own.
    using Environment = std::function<std::optional<std::string>(char const* name)>;
    KnownFolders();
    explicit KnownFolders(Environment environment);

    std::optional<std::filesystem::path> folder(KnownFolder which) const override;
    std::optional<std::filesystem::path> executable_path() const override;
    std::optional<std::filesystem::path> working_directory() const override;

private:
    std::optional<std::filesystem::path> absolute_variable(char const* name) const;
    Environment m_environment;
};

}  // namespace os::lnx
