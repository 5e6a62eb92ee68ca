#include "os/linux/file_system.h"
#include "os/testing/file_system_contract.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace os::lnx {
namespace {

TEST(LinuxFileSystem, ReplacesAFileAsEveryBackendDoes)
{
    auto const root = std::filesystem::temp_directory_path() / ("tovi-replace-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    FileSystem files;
    os::test::expect_replace_file_contract(files, root);
    std::filesystem::remove_all(root);
}

TEST(LinuxFileSystem, MapsAFileAsEveryBackendDoes)
{
    auto const root = std::filesystem::temp_directory_path() / ("tovi-map-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    FileSystem files;
    os::test::expect_map_file_contract(files, root);
}

TEST(LinuxFileSystem, ReplacesAPrivateFileAsEveryBackendDoes)
{
    auto const root = std::filesystem::temp_directory_path() / ("tovi-private-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    FileSystem files;
    os::test::expect_replace_private_file_contract(files, root);
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace os::lnx
