#pragma once
// The shell's known folders and the process's working directory (its program file is
// os::Process's). Any thread may call it.

#include <filesystem>
#include <optional>

namespace tovi::os {

// The known folders the program uses, named as Windows names them.
enum class KnownFolder {
    LocalAppData,  // per-user local application data
    Profile,       // the user's home folder
    Temp,          // the temporary folder (GetTempPath)
};

class KnownFolders {
public:
    virtual ~KnownFolders() = default;
    // None when the system cannot tell; the temporary folder is always known.
    virtual std::optional<std::filesystem::path> folder(KnownFolder which) const = 0;
    virtual std::optional<std::filesystem::path> working_directory() const = 0;
};

}  // namespace tovi::os
