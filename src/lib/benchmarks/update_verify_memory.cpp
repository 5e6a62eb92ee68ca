// Memory of checking a large update package with a legacy ("Ed") signature, which covers the
// package's bytes themselves, so libsodium's check takes them in one piece. The updater maps the
// file (os::FileSystem::map_file); reading it into memory instead would cost a copy of the package.
// Each way runs in a child process of its own, so each peak is its own:
//   update_verify_memory [MiB]      (default 256, the updater's package limit)
// prints per way the peak resident size and, at the end of the check, the resident anonymous memory
// (the program's own) and the resident file pages (the system's page cache, dropped under pressure).

#include "framework/plugins/update_signature.h"
#include "framework/tests/update_signing.h"
#include "os/linux/file_system.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace {

using namespace tovi::framework;

// VmHWM, RssAnon and RssFile of this process, in MiB.
std::map<std::string, double> memory_figures()
{
    std::map<std::string, double> figures;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string name;
        double kib = 0;
        fields >> name >> kib;
        if (name == "VmHWM:" || name == "RssAnon:" || name == "RssFile:")
            figures[name.substr(0, name.size() - 1)] = kib / 1024;
    }
    return figures;
}

struct Outcome {
    bool accepted = false;
    std::map<std::string, double> figures;  // taken while the package is still held
};

// Runs `check` in a child process and prints its figures under `way`.
template <class Check>
void measure(char const* way, Check check)
{
    std::fflush(stdout);
    pid_t const child = ::fork();
    if (child == 0) {
        auto const started = std::chrono::steady_clock::now();
        auto [accepted, figures] = check();
        auto const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%-8s %s in %.2f s: peak resident %.0f MiB; at the end %.0f MiB anonymous, %.0f MiB file pages\n",
                    way, accepted ? "accepted" : "REFUSED", seconds, figures["VmHWM"], figures["RssAnon"],
                    figures["RssFile"]);
        std::fflush(stdout);
        ::_exit(accepted ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

}  // namespace

int main(int argc, char** argv)
{
    std::size_t const mebibytes = argc > 1 ? std::stoul(argv[1]) : 256;
    auto const file = std::filesystem::temp_directory_path() / ("tovi-verify-memory-" + std::to_string(::getpid()));
    {
        std::ofstream out(file, std::ios::binary);
        std::string block(1024 * 1024, '\0');
        for (std::size_t i = 0; i < mebibytes; ++i) {
            for (std::size_t j = 0; j < block.size(); j += 4096)
                block[j] = static_cast<char>(i + j);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    tovi::os::lnx::FileSystem files;
    auto const key = test::TestSigningKey::generate();
    std::string signature_text;
    {
        auto const mapped = files.map_file(file);
        if (!mapped)
            return 1;
        auto const bytes = (*mapped)->bytes();
        signature_text = key.signature({reinterpret_cast<char const*>(bytes.data()), bytes.size()}, "Ed");
    }
    auto const public_key = plugins::UpdatePublicKey::parse(key.pubkey());
    auto const signature = plugins::UpdateSignature::parse(signature_text);
    if (!public_key || !signature)
        return 1;
    std::printf("a %zu MiB package, legacy \"Ed\" signature\n", mebibytes);

    measure("mapped", [&] {
        auto const mapped = files.map_file(file);
        bool const accepted = mapped && plugins::verify_update(*public_key, *signature, (*mapped)->bytes()).has_value();
        return Outcome{accepted, memory_figures()};
    });
    measure("copied", [&] {
        std::ifstream in(file, std::ios::binary);
        std::string const whole{std::istreambuf_iterator<char>(in), {}};
        bool const accepted =
            plugins::verify_update(*public_key, *signature, std::as_bytes(std::span(whole))).has_value();
        return Outcome{accepted, memory_figures()};
    });
    std::filesystem::remove(file);
}
