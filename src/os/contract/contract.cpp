#include "os/contract/contract.h"

#include <fmt/format.h>

#include <random>

namespace tovi::os::contract {

Contract::Contract()
{
    // Random, not the process id: nothing portable gives that, and runs under Wine share the
    // registry and the pipe namespace of one prefix with every other run.
    std::random_device random;
    auto const* test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_scratch.name = fmt::format("tovi-contract-{:08x}{:08x}", random(), random());
    m_scratch.folder = std::filesystem::temp_directory_path() / fmt::format("{}-{}", m_scratch.name, test->name());
    std::filesystem::create_directories(m_scratch.folder);
}

Contract::~Contract()
{
    std::error_code ignored;
    // A read-only file cannot be removed on Windows.
    for (auto const& entry : std::filesystem::recursive_directory_iterator(m_scratch.folder, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_scratch.folder, ignored);
}

}  // namespace tovi::os::contract
