#pragma once
// The contract tests of the os services: what every backend of a service must do, written once
// against the interface and run on each backend that has the service (sim, linux, win32).
//
// Shape:
//  - One suite per service, src/os/contract/<service>_contract.cpp, with tests
//    `TEST_F(<Service>Contract, Behaviour)` on a fixture derived from `os::contract::Contract`. A suite
//    reaches its service only through the factory below, and asserts only what the interface's header
//    promises; what a backend does in its own system's terms stays in that backend's own tests.
//  - One executable per backend: os_sim_contract_tests, os_linux_contract_tests (native build),
//    os_win32_contract_tests (mingw-w64 cross-build, run under Wine). Each is declared with
//      tovi_os_contract_tests(NAME <exe> BACKEND <file> SUITES <service>... LINKS <libraries>
//                             [LABEL <label>] [LOCK <resource>])
//    (src/os/contract/contract.cmake), listing the suites of the services that backend has. Services
//    that need a desktop (an X display, a Wine window station) may go in a second executable of the
//    same backend with their own label.
//  - The backend file (src/os/<backend>/tests/contract_backend.cpp) is the small per-backend factory:
//    it defines backend_lacks() and, for each suite it lists, that service's make_<service>(). A
//    suite listed without its factory fails to link.
//  - A test that needs something a backend cannot do where it runs (Wine lacks it, the simulated
//    desktop does not model it) asks first and is skipped by name, never faked:
//      TOVI_CONTRACT_NEEDS("UI Automation client");
//    prints, say, "win32 lacks UI Automation client: Wine 8.0 registers no CLSID_CUIAutomation".

#include "os/file_system.h"
#include "os/instance_transport.h"
#include "os/interface_language.h"
#include "os/known_folders.h"
#include "os/process.h"
#include "os/shell.h"
#include "os/threads.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::os::contract {

// What one test may build its service in, for it alone: an empty folder, removed after the test,
// and a name no other test or run uses (for what lives outside folders: registry keys, pipe names).
struct Scratch {
    std::filesystem::path folder;
    std::string name;
};

// --- Defined once per backend, in its contract_backend.cpp ---

// "sim", "linux", "win32".
std::string_view backend_name();
// Why this backend cannot do `feature` where it runs now; none when it can.
std::optional<std::string> backend_lacks(std::string_view feature);

// Each returns a fresh service for one test. The shared pointer may keep what the service lives in
// (a simulated desktop, an environment) alive with it.
std::shared_ptr<os::FileSystem> make_file_system(Scratch const&);
std::shared_ptr<os::Threads> make_threads(Scratch const&);
std::shared_ptr<os::Process> make_process(Scratch const&);
std::shared_ptr<os::KnownFolders> make_known_folders(Scratch const&);
std::shared_ptr<os::InterfaceLanguage> make_interface_language(Scratch const&);
std::shared_ptr<os::Shell> make_shell(Scratch const&);
// The entry and the registrations the test makes are removed with the service.
std::shared_ptr<os::StartAtLogin> make_start_at_login(Scratch const&);
std::shared_ptr<os::UrlSchemes> make_url_schemes(Scratch const&);
std::shared_ptr<os::InstanceTransport> make_instance_transport(Scratch const&);
// A place of the test's own where instances meet.
std::filesystem::path instance_place(Scratch const&);
// The stack the calling thread may grow to, as the system reserved it; none where the backend
// cannot tell (the simulated desktop does not model stacks).
std::optional<std::size_t> current_stack_reservation();

// --- The fixture every suite derives from ---

// The scratch is made before the derived fixture's members, so they may use it.
class Contract : public ::testing::Test {
protected:
    Contract();
    ~Contract() override;
    Scratch const& scratch() const { return m_scratch; }

private:
    Scratch m_scratch;
};

}  // namespace tovi::os::contract

// Skips the rest of the test, naming what the backend lacks, when it cannot do `feature` here.
#define TOVI_CONTRACT_NEEDS(feature)                                                                                   \
    do {                                                                                                               \
        if (auto const why = ::tovi::os::contract::backend_lacks(feature))                                             \
            GTEST_SKIP() << ::tovi::os::contract::backend_name() << " lacks " << (feature) << ": " << *why;            \
    } while (false)
