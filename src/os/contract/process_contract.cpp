// What every os::Process does: it knows the program file it runs, and a program that cannot start
// in its place leaves it running and says why. Starting one that can is each backend's own test:
// it ends the process.

#include "os/contract/contract.h"

namespace tovi::os::contract {
namespace {

class ProcessContract : public Contract {};

TEST_F(ProcessContract, KnowsItsProgramFile)
{
    auto const process = make_process(scratch());
    auto const program = process->executable_path();
    ASSERT_TRUE(program);
    EXPECT_TRUE(program->is_absolute()) << program->string();
    TOVI_CONTRACT_NEEDS("the test's own program file");
    EXPECT_EQ(program->stem(), "os_" + std::string(backend_name()) + "_contract_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(*program));
}

TEST_F(ProcessContract, AProgramThatCannotStartLeavesThisProcessRunningAndSaysWhy)
{
    TOVI_CONTRACT_NEEDS("a program that fails to start");
    auto const process = make_process(scratch());
    auto const missing = scratch().folder / "missing" / "tovi";
    auto const failed = process->replace_with(missing, {"tovi", "--flag"});
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().text().starts_with(missing.string() + ": ")) << failed.error().text();
}

}  // namespace
}  // namespace tovi::os::contract
