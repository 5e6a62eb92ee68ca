// What every os::InterfaceLanguage answers: a language tag ("en-US", "zh-Hans-CN"), never a locale
// name ("en_US.UTF-8") or nothing.

#include "os/contract/contract.h"

#include <regex>

namespace tovi::os::contract {
namespace {

class InterfaceLanguageContract : public Contract {};

TEST_F(InterfaceLanguageContract, AnswersALanguageTag)
{
    auto const language = make_interface_language(scratch());
    auto const tag = language->language_tag();
    EXPECT_TRUE(std::regex_match(tag, std::regex("[A-Za-z]{2,8}(-[A-Za-z0-9]{1,8})*"))) << tag;
}

}  // namespace
}  // namespace tovi::os::contract
