#include "lib/tray_translations.h"

#include <gtest/gtest.h>

#include <array>

namespace tovi {

constexpr std::array languages{"en", "de", "es", "fr", "pt", "pl", "ru", "ar", "ja", "ko", "zh-CN", "hi"};
constexpr std::array keys{"tray.tooltip",    "tray.homepage", "tray.feedback",     "tray.settings",
                          "tray.select_mic", "tray.version",  "tray.check_update", "tray.quit"};

TEST(TrayTranslations, EveryLanguageHasEveryKeyOfItsOwn)
{
    for (auto const* language : languages) {
        for (auto const* key : keys) {
            SCOPED_TRACE(std::string(language) + " " + key);
            auto const text = translate(language, key);
            ASSERT_TRUE(text);
            // Only English may give the English text: any other language must carry its own entry
            // or have the same word on purpose.
            bool const same_word = std::string_view(key) == "tray.feedback" || std::string_view(key) == "tray.version";
            if (std::string_view(language) != "en" && !same_word) {
                EXPECT_NE(*text, *translate("en", key));
            }
        }
    }
}

TEST(TrayTranslations, FallsBackThroughShorterCodesThenEnglish)
{
    struct Case {
        std::string_view language, key, expected;
    };
    Case const cases[] = {
        {"fr-CA", "tray.settings", "Paramètres..."},
        {"de-AT", "tray.select_mic", "Mikrofon auswählen"},
        {"pt-BR", "tray.check_update", "Verificar atualizações"},
        {"en-US", "tray.settings", "Settings..."},
        {"it", "tray.settings", "Settings..."},
        {"zh-TW", "tray.settings", "Settings..."},
        {"zh", "tray.settings", "Settings..."},
        {"zh-cn", "tray.settings", "Settings..."},
        {"zh-CN-x", "tray.settings", "设置..."},
        {"ar", "tray.settings", "إعدادات..."},
        {"DE", "tray.settings", "Settings..."},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(translate(c.language, c.key), c.expected);
    }
    EXPECT_FALSE(translate("en", "tray.unknown"));
}

TEST(TrayTranslations, FillsOnlyTheSuppliedPlaceholdersOnce)
{
    std::array<TextArgument, 2> const arguments{{{"app_name", "Tovi %{version}"}, {"version", "1.2.3"}}};
    struct Case {
        std::string_view text, expected;
    };
    Case const cases[] = {
        {"Quit %{app_name}", "Quit Tovi %{version}"},
        {"Version %{version}", "Version 1.2.3"},
        {"Hello %{name} and %{version}", "Hello %{name} and 1.2.3"},
        {"no placeholders", "no placeholders"},
        {"unclosed %{app_name", "unclosed %{app_name"},
        {"%{%{version}", "%{1.2.3"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(fill_placeholders(c.text, arguments), c.expected) << c.text;
}

TEST(TrayTranslations, UsesTheCurrentLocaleAndTheKeyWhenMissing)
{
    std::array<TextArgument, 1> const arguments{{{"app_name", "Tovi"}}};
    EXPECT_EQ(current_locale(), "en");
    EXPECT_EQ(translate_with("tray.tooltip", arguments), "Tovi - Voice Input");
    set_current_locale("fr-CA");
    EXPECT_EQ(translate_with("tray.quit", arguments), "Quitter Tovi");
    EXPECT_EQ(translate_with("tray.missing", arguments), "tray.missing");
    set_current_locale(std::string(default_locale));
}

}  // namespace tovi
