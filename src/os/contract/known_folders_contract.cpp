// What every os::KnownFolders answers: absolute folders, the temporary one always known and there.

#include "os/contract/contract.h"

namespace tovi::os::contract {
namespace {

class KnownFoldersContract : public Contract {};

TEST_F(KnownFoldersContract, AnswersAbsoluteFoldersAndAlwaysTheTemporaryOne)
{
    auto const folders = make_known_folders(scratch());
    for (auto which : {KnownFolder::LocalAppData, KnownFolder::Profile, KnownFolder::Temp}) {
        SCOPED_TRACE(static_cast<int>(which));
        auto const folder = folders->folder(which);
        if (which == KnownFolder::Temp) {
            ASSERT_TRUE(folder);
            EXPECT_TRUE(std::filesystem::is_directory(*folder)) << folder->string();
        }
        if (folder) {
            EXPECT_TRUE(folder->is_absolute()) << folder->string();
            EXPECT_TRUE(folder->has_filename()) << "no separator at the end: " << folder->string();
        }
    }
    auto const working = folders->working_directory();
    ASSERT_TRUE(working);
    EXPECT_TRUE(working->is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(*working)) << working->string();
}

}  // namespace
}  // namespace tovi::os::contract
