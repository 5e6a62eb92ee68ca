#pragma once
// The tray's own texts in twelve languages, and the process-wide interface language the web UI
// sets. The web UI translates its pages itself; the core only needs these eight texts.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace tovi {

inline constexpr std::string_view default_locale = "en";

// The text of `key` in `language`, falling back through shorter codes ("de-AT" → "de") and then
// to English. Codes compare exactly: "zh-TW" does not find "zh-CN".
std::optional<std::string_view> translate(std::string_view language, std::string_view key);

// `key` in the current locale with each %{name} among `arguments` filled in; the key itself when
// no language has it.
using TextArgument = std::pair<std::string_view, std::string_view>;
std::string translate_with(std::string_view key, std::span<TextArgument const> arguments);

// Fills each %{name} whose name is among `arguments`, scanning once; values are not rescanned.
std::string fill_placeholders(std::string_view text, std::span<TextArgument const> arguments);

std::string current_locale();
void set_current_locale(std::string locale);

}  // namespace tovi
