#include "os/linux/desktop_entry.h"
#include "os/linux/shell.h"
#include "os/linux/tests/temp_home.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace tovi::os::lnx {
namespace {

using test::TempHome;

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stand-in for xdg-open that writes the arguments it was given, each ended by a NUL, into a FIFO.
class FakeOpener {
public:
    explicit FakeOpener(std::filesystem::path const& folder) : m_script(folder / "opener"), m_fifo(folder / "args")
    {
        EXPECT_EQ(::mkfifo(m_fifo.c_str(), 0600), 0);
        std::ofstream(m_script) << "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" << m_fifo.string() << "'\n";
        std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
        m_reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
    }
    ~FakeOpener() { ::close(m_reader); }
    std::filesystem::path const& path() const { return m_script; }

    // The arguments of one run, waiting at most five seconds for the opener to write them.
    std::vector<std::string> arguments()
    {
        std::string bytes;
        pollfd watch{.fd = m_reader, .events = POLLIN, .revents = 0};
        while (::poll(&watch, 1, 5000) > 0) {
            char buffer[256];
            auto const count = ::read(m_reader, buffer, sizeof buffer);
            if (count <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
        }
        ::close(m_reader);  // a FIFO whose writer has gone stays at its end: open it afresh for the next run
        m_reader = ::open(m_fifo.c_str(), O_RDONLY | O_NONBLOCK);
        std::vector<std::string> out;
        for (std::size_t start = 0, end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            out.push_back(bytes.substr(start, end - start));
        return out;
    }

private:
    std::filesystem::path m_script;
    std::filesystem::path m_fifo;
    int m_reader = -1;
};

TEST(LinuxShell, HandsTheUrlToTheOpenerAsOneArgumentWithoutAShell)
{
    TempHome home;
    FakeOpener opener(home.path());
    Shell shell(opener.path());
    std::string const url = "https://example.invalid/a b;$(touch pwned)&x='y'`id`";
    ASSERT_TRUE(shell.open_url(url));
    EXPECT_EQ(opener.arguments(), std::vector<std::string>{url});
    EXPECT_FALSE(std::filesystem::exists(home.path() / "pwned"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));

    ASSERT_TRUE(shell.open_folder(home.path()));
    EXPECT_EQ(opener.arguments(), std::vector<std::string>{home.path().string()});
}

TEST(LinuxShell, RefusesWhatIsNoUrlOrFolderAndReportsAMissingOpener)
{
    TempHome home;
    Shell shell(home.path() / "opener");  // nothing there
    for (std::string_view bad : {"", "--help", "-x"}) {
        SCOPED_TRACE(bad);
        auto refused = shell.open_url(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), "Failed to open URL: not a URL");
    }
    EXPECT_FALSE(shell.open_folder(home.path() / "missing"));
    auto missing = shell.open_url("https://example.invalid/");
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().text().starts_with("Failed to start")) << missing.error().text();
}

TEST(LinuxDesktopEntry, ExecArgumentsAreQuotedAndEscaped)
{
    struct Case {
        std::string_view argument;
        std::string expected;  // as it stands in the file
    };
    Case const cases[] = {
        {"plain", R"("plain")"},
        {"/opt/my app/tovi", R"("/opt/my app/tovi")"},
        {R"(say "hi")", R"("say \\"hi\\"")"},
        {"$HOME`id`", R"("\\$HOME\\`id\\`")"},
        {"100%", R"("100%%")"},
        {R"(back\slash)", R"("back\\\\slash")"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ(exec_argument(c.argument), c.expected);
    }
    EXPECT_FALSE(exec_argument("line\nExec=evil"));
    EXPECT_FALSE(exec_argument("tab\tseparated"));
}

TEST(LinuxStartAtLogin, AnAutostartEntryCarriesTheLaunchArguments)
{
    TempHome home;
    StartAtLogin start(home.environment(), "/opt/tovi/tovi", "com.tovi.app", "Tovi", "Voice input");
    auto const entry = home.path() / ".config/autostart/com.tovi.app.desktop";

    EXPECT_EQ(start.is_enabled(), false);
    ASSERT_TRUE(start.enable({"--autostart"}));
    EXPECT_EQ(start.is_enabled(), true);
    auto const content = read_file(entry);
    EXPECT_NE(content.find("\nExec=\"/opt/tovi/tovi\" \"--autostart\"\n"), std::string::npos) << content;
    EXPECT_NE(content.find("\nType=Application\nName=Tovi\nComment=Voice input\n"), std::string::npos) << content;

    EXPECT_FALSE(start.enable({"--autostart\nHidden=true"}));
    EXPECT_EQ(read_file(entry), content) << "a refused argument leaves the entry as it was";

    ASSERT_TRUE(start.disable());
    EXPECT_EQ(start.is_enabled(), false);
    EXPECT_TRUE(start.disable()) << "disabling twice is harmless";

    home.variables["XDG_CONFIG_HOME"] = (home.path() / "config").string();
    ASSERT_TRUE(start.enable({}));
    EXPECT_TRUE(std::filesystem::exists(home.path() / "config/autostart/com.tovi.app.desktop"));
    std::ofstream(home.path() / "config/autostart/com.tovi.app.desktop", std::ios::app) << "Hidden=true\n";
    EXPECT_EQ(start.is_enabled(), false) << "an entry the user hid does not start the program";
}

TEST(LinuxUrlSchemes, RegistersTheProgramAsTheUsersHandler)
{
    TempHome home;
    auto const mimeapps = home.path() / ".config/mimeapps.list";
    std::filesystem::create_directories(mimeapps.parent_path());
    std::ofstream(mimeapps) << "[Default Applications]\ntext/html=browser.desktop\n\n[Removed Associations]\n"
                               "image/png=viewer.desktop\n";
    UrlSchemes schemes(home.environment(), "/opt/tovi/tovi", "com.tovi.app", "Tovi", "Voice input");

    EXPECT_FALSE(schemes.is_registered("qorn-tovi"));
    ASSERT_TRUE(schemes.register_scheme("qorn-tovi"));
    ASSERT_TRUE(schemes.register_scheme("qorn-tovi"));
    EXPECT_TRUE(schemes.is_registered("qorn-tovi"));
    EXPECT_FALSE(schemes.is_registered("tovimark"));

    auto const entry = read_file(home.path() / ".local/share/applications/com.tovi.app-qorn-tovi-handler.desktop");
    EXPECT_NE(entry.find("\nExec=\"/opt/tovi/tovi\" %u\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/qorn-tovi;\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nComment=Voice input\n"), std::string::npos) << entry;
    EXPECT_EQ(read_file(mimeapps), "[Default Applications]\n"
                                   "x-scheme-handler/qorn-tovi=com.tovi.app-qorn-tovi-handler.desktop\n"
                                   "text/html=browser.desktop\n\n[Removed Associations]\nimage/png=viewer.desktop\n"
                                   "\n[Added Associations]\n"
                                   "x-scheme-handler/qorn-tovi=com.tovi.app-qorn-tovi-handler.desktop;\n");
}

TEST(LinuxUrlSchemes, RefusesNamesThatAreNoUrlScheme)
{
    TempHome home;
    UrlSchemes schemes(home.environment(), "/opt/tovi/tovi", "com.tovi.app", "Tovi", "Voice input");
    for (std::string_view bad : {"", "1abc", "a b", "../x", "x/y", "x\n[Default Applications]"}) {
        SCOPED_TRACE(bad);
        auto refused = schemes.register_scheme(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().text(), "Invalid URL scheme");
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".config"));
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".local"));
}

}  // namespace
}  // namespace tovi::os::lnx
