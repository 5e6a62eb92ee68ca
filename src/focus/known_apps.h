#pragma once
// Applications whose text fields take pasted text even when UI Automation cannot prove it, and
// those built on Electron or Chromium. Matched by substring on the lower-cased process file name
// (Windows names), or whole (Linux names).

#include <array>
#include <string_view>

namespace tovi::focus {

inline constexpr std::array<std::string_view, 56> KNOWN_APPS = {
    "wechat",     "wechatapp", "weixin",      "wxwork",       "dingtalk",  "lark",        "telegram", "slack",
    "discord",    "tim",       "qq",          "sublime_text", "code.exe",  "cursor.exe",  "idea",     "pycharm",
    "webstorm",   "goland",    "clion",       "rider",        "studio64",  "devenv",      "trae",     "notepad++",
    "atom",       "evernote",  "notion",      "obsidian",     "typora",    "onenote",     "logseq",   "winword",
    "excel",      "powerpnt",  "wps",         "soffice",      "wemeet",    "zoom",        "teams",    "ms-teams",
    "webex",      "skype",     "gotomeeting", "ringcentral",  "outlook",   "thunderbird", "foxmail",  "spark",
    "mailclient", "chatgpt",   "claude",      "scrivener",    "ia writer", "focuswriter", "deepl",    "tencentdocs"};

// The same editors on Linux, whose executables carry no ".exe": matched whole, since a fragment
// such as "code" would match any name that merely contains it.
inline constexpr std::array<std::string_view, 2> KNOWN_LINUX_APPS = {"code", "cursor"};

inline constexpr std::array<std::string_view, 14> KNOWN_ELECTRON_APPS = {
    "slack", "discord", "teams",       "skype",  "notion",   "atom",    "postman",
    "figma", "doubao",  "tencentdocs", "feishu", "dingtalk", "yuanbao", "outlook"};

// True when `text` contains one of `fragments`.
template <class Fragments>
bool contains_any(std::string_view text, Fragments const& fragments)
{
    for (std::string_view const fragment : fragments)
        if (text.find(fragment) != std::string_view::npos)
            return true;
    return false;
}

// The two chat applications whose DirectUI controls get rules of their own (exact names).
inline bool is_chat_app(std::string_view app) { return app == "qq.exe" || app == "tim.exe"; }

// `app` is the lower-cased process file name. A mini-program host whose name contains "wechatappex"
// is not a known application, though it contains "wechat".
bool is_known_app(std::string_view app);
bool is_known_electron_app(std::string_view app);

}  // namespace tovi::focus
