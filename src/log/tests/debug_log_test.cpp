#include "log/debug_log.h"

#include "log/debug_log_state.h"
#include "log/testing/log_capture.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace tovi::log {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A scratch folder per test, removed afterwards.
class ScratchDir {
public:
    ScratchDir()
    {
        auto const* test = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::path(::testing::TempDir()) / fmt::format("tovi-log-{}-{}", test->name(), ::getpid());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~ScratchDir()
    {
        // The log may still hold a file in here, and Windows removes no open file.
        detail::reset();
        fs::remove_all(m_path);
    }
    fs::path const& path() const { return m_path; }

private:
    fs::path m_path;
};

std::vector<std::string> file_lines(fs::path const& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

// A path that cannot be opened even by root: its parent is a regular file.
fs::path unopenable(ScratchDir const& scratch, std::string_view name)
{
    auto const blocker = scratch.path() / fmt::format("file-{}", name);
    std::ofstream(blocker) << "x";
    return blocker / "inside";
}

// Silences the standard error stream for a test that logs thousands of lines.
class QuietStderr {
public:
    QuietStderr() : m_saved(::dup(STDERR_FILENO))
    {
#ifdef _WIN32
        std::FILE* null = std::fopen("NUL", "w");
#else
        std::FILE* null = std::fopen("/dev/null", "w");
#endif
        ::dup2(::fileno(null), STDERR_FILENO);
        std::fclose(null);
    }
    ~QuietStderr()
    {
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }

private:
    int m_saved;
};

TEST(DebugLog, FormatsElapsedMillisecondsWithAtLeastEightDigits)
{
    struct Case {
        std::int64_t elapsed;
        std::string_view expected;
    };
    Case const cases[] = {
        {0, "[00000000ms] [App] x"},
        {1234, "[00001234ms] [App] x"},
        {99999999, "[99999999ms] [App] x"},
        {123456789, "[123456789ms] [App] x"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(format_log_line(c.elapsed, "[App] x"), c.expected);
}

TEST(DebugLog, CutsHugeMessagesAtACharacterBoundary)
{
    std::string const huge = std::string(log_message_limit - 1, 'a') + "\u00e9" + std::string(100000, 'b');
    auto const line = format_log_line(0, huge);
    EXPECT_EQ(line, "[00000000ms] " + std::string(log_message_limit - 1, 'a') + "... (100002 bytes cut)");
    EXPECT_EQ(format_log_line(0, std::string(log_message_limit, 'a')),
              "[00000000ms] " + std::string(log_message_limit, 'a'));
}

TEST(DebugLog, EveryLineIsOneLineWhateverTheServiceAnswered)
{
    // Values the recognition and account answers carry into log lines (language, errMsg), as a
    // hostile service would send them.
    struct Case {
        std::string_view name, value, logged;
    };
    Case const cases[] = {
        {"line feed", "en\n[App] Setup complete", "en\\n[App] Setup complete"},
        {"carriage return and line feed", "en\r\n[FORGED] line", "en\\r\\n[FORGED] line"},
        {"tab", "a\tb", "a\\tb"},
        {"terminal escape and other controls", "\x1b[2J\x01\x7f", "\\x1b[2J\\x01\\x7f"},
        {"next line (C1)", "en\u0085[FORGED]", "en\\u0085[FORGED]"},
        {"line and paragraph separators", "a\u2028b\u2029c", "a\\u2028b\\u2029c"},
        {"text that only looks escaped, and other letters", R"(C:\new é 中)", R"(C:\new é 中)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture capture;
        debug_log(fmt::format("[Pipeline] ASR result: lang='{}'", c.value));
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_EQ(capture.lines()[0], fmt::format("[00000000ms] [Pipeline] ASR result: lang='{}'", c.logged));
    }
}

TEST(DebugLog, FileIsTheOwnersAloneInFoldersOfItsOwn)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps a user's local application data private through its access list";
#endif
    ScratchDir scratch;
    auto const own = scratch.path() / "appdata" / app_data_folder_name;
    auto const log = own / "logs" / log_file_name;
    auto const others = fs::perms::group_all | fs::perms::others_all;
    for (auto const* run : {"created", "an earlier run's readable file"}) {
        SCOPED_TRACE(run);
        test::LogCapture capture;
        init_debug_log({.local_app_data = scratch.path() / "appdata", .temp = scratch.path()});
        ASSERT_EQ(log_path(), log);
        EXPECT_EQ(fs::status(log).permissions() & others, fs::perms::none);
        EXPECT_EQ(fs::status(own / "logs").permissions() & others, fs::perms::none);
        EXPECT_EQ(fs::status(own).permissions() & others, fs::perms::none);
        detail::reset();
        fs::permissions(log, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
        fs::permissions(own, fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    }
}

TEST(DebugLog, TimesLinesFromTheFirstUse)
{
    ManualClock clock;
    test::LogCapture capture(clock);
    clock.advance(5s);  // time before the first line does not count
    debug_log("[App] first");
    clock.advance(1234ms);
    debug_log("[App] second");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"[00000000ms] [App] first", "[00001234ms] [App] second"}));
}

TEST(DebugLog, RingKeepsTheNewest500Lines)
{
    test::LogCapture capture;
    for (int i = 1; i <= 501; ++i)
        debug_log(fmt::format("line {}", i));
    auto const lines = session_log_lines();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_TRUE(lines.front().ends_with("] line 2"));
    EXPECT_TRUE(lines.back().ends_with("] line 501"));

    auto const joined = get_session_log();
    EXPECT_EQ(std::count(joined.begin(), joined.end(), '\n'), 499);
    EXPECT_FALSE(joined.ends_with("\n"));
}

TEST(DebugLog, LinesBeforeInitReachOnlyTheRing)
{
    test::LogCapture capture;
    ScratchDir scratch;
    debug_log("[RecorderThread] early");
    EXPECT_EQ(get_debug_log_path().error(), "Log file not created (unknown reason)");

    init_debug_log({.local_app_data = scratch.path(), .temp = scratch.path()});
    debug_log("[App] Setup complete");

    auto const path = scratch.path() / "com.tovi.app" / "logs" / "tovi-debug.log";
    EXPECT_EQ(get_debug_log_path().value(), path.string());
    auto const lines = file_lines(path);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[0].ends_with("] === Tovi Debug Log (new session) ==="));
    EXPECT_TRUE(lines[1].ends_with(fmt::format("] Log file location: {}", path.string())));
    EXPECT_TRUE(lines[4].ends_with("] [App] Setup complete"));
    EXPECT_TRUE(capture.logged("[RecorderThread] early"));
}

TEST(DebugLog, HeaderShowsOptionalPathsInDebugNotation)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.local_app_data = scratch.path(),
                    .executable = fs::path(R"(C:\Program Files\Tovi\tovi.exe)"),
                    .temp = scratch.path()});
    EXPECT_TRUE(capture.logged(R"(Executable: Some("C:\\Program Files\\Tovi\\tovi.exe"))"));
    EXPECT_TRUE(capture.logged("Working dir: None"));
}

TEST(DebugLog, AppendsAcrossRuns)
{
    ScratchDir scratch;
    for (auto const* run : {"first run", "second run"}) {
        test::LogCapture capture;
        init_debug_log({.temp = scratch.path()});
        debug_log(run);
    }
    auto const lines = file_lines(scratch.path() / "tovi-debug.log");
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_TRUE(lines[4].ends_with("first run"));
    EXPECT_TRUE(lines[9].ends_with("second run"));
}

TEST(DebugLog, FallsBackThroughTheCandidates)
{
    struct Case {
        std::string_view name;
        bool app_data_ok, executable_ok, profile_ok;
        std::string_view expected_folder;  // "" when it lands in the temporary folder
    };
    Case const cases[] = {
        {"app data", true, true, true, "appdata/com.tovi.app/logs"},
        {"executable's folder", false, true, true, "bin"},
        {"profile", false, false, true, "home"},
        {"temporary folder", false, false, false, ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture capture;
        ScratchDir scratch;
        fs::create_directories(scratch.path() / "bin");
        fs::create_directories(scratch.path() / "home");
        LogLocations locations{
            .local_app_data = c.app_data_ok ? scratch.path() / "appdata" : unopenable(scratch, "appdata"),
            .executable = (c.executable_ok ? scratch.path() / "bin" : unopenable(scratch, "bin")) / "tovi",
            .profile = c.profile_ok ? scratch.path() / "home" : unopenable(scratch, "home"),
            .temp = scratch.path(),
        };
        init_debug_log(locations);
        auto const folder = fs::path(c.expected_folder).make_preferred();  // Windows' separators on Windows
        EXPECT_EQ(get_debug_log_path().value(), (scratch.path() / folder / "tovi-debug.log").string());
    }
}

TEST(DebugLog, ReportsEveryFailedCandidateWhenNoneOpens)
{
    struct Case {
        std::string_view name;
        bool app_data_folder_creatable;
        std::size_t tried;
    };
    Case const cases[] = {{"folder created, file not", true, 4}, {"folder not created", false, 3}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture capture;
        ScratchDir scratch;
        fs::path app_data = unopenable(scratch, "appdata");
        if (c.app_data_folder_creatable) {
            app_data = scratch.path() / "appdata";
            // A folder where the file should be: the folder exists, the file cannot be opened.
            fs::create_directories(app_data / "com.tovi.app" / "logs" / "tovi-debug.log");
        }
        auto const executable = unopenable(scratch, "bin") / "tovi";
        auto const profile = unopenable(scratch, "home");
        auto const temp = unopenable(scratch, "tmp");
        init_debug_log({.local_app_data = app_data, .executable = executable, .profile = profile, .temp = temp});

        // The C library's texts for the errno values: Windows reports a folder in the way as access
        // denied and a file in the path as a missing folder.
#ifdef _WIN32
        auto const folder_in_the_way = "Permission denied", file_in_the_path = "No such file or directory";
#else
        auto const folder_in_the_way = "Is a directory", file_in_the_path = "Not a directory";
#endif
        std::vector<std::string> entries;
        if (c.app_data_folder_creatable)
            entries.push_back(fmt::format("{}: {}", (app_data / "com.tovi.app" / "logs" / "tovi-debug.log").string(),
                                          folder_in_the_way));
        for (auto const& folder : {executable.parent_path(), profile, temp})
            entries.push_back(fmt::format("{}: {}", (folder / "tovi-debug.log").string(), file_in_the_path));
        auto const expected =
            fmt::format("Could not create log file. Tried {} paths:\n{}", c.tried, fmt::join(entries, "\n"));
        EXPECT_EQ(get_debug_log_path().error(), expected);
        EXPECT_EQ(log_error(), expected);
        EXPECT_FALSE(log_path());
    }
}

TEST(DebugLog, LineThatFindsTheFileBusyIsWrittenByTheNextLine)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.temp = scratch.path()});
    auto const path = scratch.path() / "tovi-debug.log";
    {
        auto held = detail::state().file.lock();  // another thread is writing
        std::thread([] { debug_log("[Hook] held back"); }).join();
    }
    EXPECT_FALSE(file_lines(path).back().ends_with("held back"));

    debug_log("[App] next");
    auto const lines = file_lines(path);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(lines[lines.size() - 2].ends_with("] [Hook] held back"));
    EXPECT_TRUE(lines.back().ends_with("] [App] next"));
}

TEST(DebugLog, FlushWritesHeldBackLines)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.temp = scratch.path()});
    {
        auto held = detail::state().file.lock();
        std::thread([] { debug_log("[Hook] held back"); }).join();
    }
    flush_debug_log();
    EXPECT_TRUE(file_lines(scratch.path() / "tovi-debug.log").back().ends_with("] [Hook] held back"));
}

TEST(DebugLog, LineThatFindsFileAndPendingBusyReachesOnlyTheRing)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.temp = scratch.path()});
    {
        auto file = detail::state().file.lock();
        auto pending = detail::state().pending.lock();
        std::thread([] { debug_log("[Hook] dropped for the file"); }).join();
    }
    debug_log("[App] next");
    flush_debug_log();
    for (auto const& line : file_lines(scratch.path() / "tovi-debug.log"))
        EXPECT_EQ(line.find("dropped for the file"), std::string::npos);
    EXPECT_TRUE(capture.logged("[Hook] dropped for the file"));
}

TEST(DebugLog, DeferredLinesWaitForTheNextOrdinaryLineOrTheFlush)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.temp = scratch.path()});
    auto const path = scratch.path() / "tovi-debug.log";

    debug_log_deferred("[Hook] first");
    debug_log_deferred("[Hook] second");
    EXPECT_TRUE(capture.logged("[Hook] first"));  // the ring has it at once
    EXPECT_FALSE(file_lines(path).back().ends_with("second"));

    debug_log("[App] next");
    auto lines = file_lines(path);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[lines.size() - 3].ends_with("] [Hook] first"));
    EXPECT_TRUE(lines[lines.size() - 2].ends_with("] [Hook] second"));
    EXPECT_TRUE(lines.back().ends_with("] [App] next"));

    debug_log_deferred("[Hook] last");
    flush_debug_log();
    EXPECT_TRUE(file_lines(path).back().ends_with("] [Hook] last"));
}

TEST(DebugLog, PoisonedMutexesSkipTheirDestinationOnly)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.temp = scratch.path()});
    auto const path = scratch.path() / "tovi-debug.log";
    auto const before = file_lines(path).size();

    detail::state().file.poison();
    debug_log("[App] not in the file");
    EXPECT_EQ(file_lines(path).size(), before);
    EXPECT_TRUE(capture.logged("not in the file"));

    detail::state().ring.poison();
    debug_log("[App] nowhere but stderr");
    EXPECT_EQ(get_session_log(), "[ERROR] Failed to lock log buffer");

    detail::state().path.poison();
    EXPECT_EQ(get_debug_log_path().error(), "Log file not created (unknown reason)");
}

TEST(DebugLog, ManyThreadsLoseAndTearNothingInTheRing)
{
    test::LogCapture capture;
    ScratchDir scratch;
    init_debug_log({.temp = scratch.path()});
    QuietStderr quiet;

    constexpr int threads = 8, per_thread = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t)
        writers.emplace_back([t] {
            for (int i = 0; i < per_thread; ++i)
                debug_log(fmt::format("[Test] thread {} line {:04}", t, i));
        });
    for (auto& writer : writers)
        writer.join();
    flush_debug_log();

    // The ring holds the newest 500, and each thread's lines in the order it wrote them.
    auto const ring = session_log_lines();
    ASSERT_EQ(ring.size(), 500u);
    std::map<int, int> last_seen;
    for (auto const& line : ring) {
        int thread = -1, index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "[%*dms] [Test] thread %d line %d", &thread, &index), 2) << line;
        EXPECT_LT(last_seen.contains(thread) ? last_seen[thread] : -1, index);
        last_seen[thread] = index;
    }

    // Every line in the file is whole and appears once; the few that found both the file and the
    // held-back list busy are missing, which the log allows.
    std::set<std::string> seen;
    std::size_t test_lines = 0;
    for (auto const& line : file_lines(scratch.path() / "tovi-debug.log")) {
        if (line.find("[Test]") == std::string::npos)
            continue;
        int thread = -1, index = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "[%*dms] [Test] thread %d line %d", &thread, &index), 2) << line;
        EXPECT_TRUE(seen.insert(line).second) << "twice: " << line;
        ++test_lines;
    }
    EXPECT_GT(test_lines, 0u);
}

}  // namespace
}  // namespace tovi::log
