#include "os/linux/interface_language.h"
#include "os/linux/tests/temp_home.h"

#include <gtest/gtest.h>

namespace tovi::os::lnx {
namespace {

TEST(LinuxInterfaceLanguage, FollowsTheLocaleOfMessages)
{
    struct Case {
        std::map<std::string, std::string> variables;
        std::string tag;
    };
    Case const cases[] = {
        {{}, "en-US"},
        {{{"LANG", "C"}}, "en-US"},
        {{{"LANG", "POSIX"}}, "en-US"},
        {{{"LANG", "C.UTF-8"}}, "en-US"},
        {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
        {{{"LANG", "zh_CN"}}, "zh-CN"},
        {{{"LANG", "ca_ES.UTF-8@valencia"}}, "ca-ES"},
        {{{"LANG", "fr"}}, "fr"},
        {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, "ja-JP"},
        {{{"LC_MESSAGES", "ja_JP.UTF-8"}, {"LC_ALL", "pt_BR.UTF-8"}}, "pt-BR"},
        {{{"LC_ALL", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko-KR"},
    };
    for (auto const& c : cases) {
        test::TempHome home;
        home.variables = c.variables;
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(InterfaceLanguage(home.environment()).language_tag(), c.tag);
    }
}

}  // namespace
}  // namespace tovi::os::lnx
