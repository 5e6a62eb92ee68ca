#pragma once
// The shell's known folders (SHGetKnownFolderPath), the temporary folder (GetTempPathW) and the
// working directory. Any thread.

#include "os/known_folders.h"

namespace tovi::os::win32 {

class KnownFolders final : public os::KnownFolders {
public:
    std::optional<std::filesystem::path> folder(KnownFolder which) const override;
    std::optional<std::filesystem::path> working_directory() const override;
};

}  // namespace tovi::os::win32
