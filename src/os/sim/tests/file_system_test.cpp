#include "os/sim/desktop.h"
#include "os/testing/file_system_contract.h"

#include <gtest/gtest.h>

namespace sim {
namespace {

TEST(SimFileSystem, ReplacesAFileAsEveryBackendDoes)
{
    Desktop desk;
    os::test::expect_replace_file_contract(desk.file_system(), desk.root());
}

TEST(SimFileSystem, MapsAFileAsEveryBackendDoes)
{
    Desktop desk;
    os::test::expect_map_file_contract(desk.file_system(), desk.root());
}

TEST(SimFileSystem, ReplacesAPrivateFileAsEveryBackendDoes)
{
    Desktop desk;
    os::test::expect_replace_private_file_contract(desk.file_system(), desk.root());
}

}  // namespace
}  // namespace sim
