// The web UI as the program embeds it (ui/dist): every window's path gets the page, the page's own
// script and stylesheets are in the table, and only woff2 fonts were packed.
#include "framework/assets.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tovi::framework {
namespace {

std::string text_of(std::optional<Asset> const& asset)
{
    return asset ? std::string(asset->bytes.begin(), asset->bytes.end()) : std::string{};
}

// The values of `attribute` in the page's tags named `tag`.
std::vector<std::string> references(std::string const& page, std::string const& tag, std::string const& attribute)
{
    std::vector<std::string> found;
    std::regex const element("<" + tag + "\\b[^>]*>");
    std::regex const value(attribute + "=\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), element); it != std::sregex_iterator(); ++it) {
        auto const text = it->str();
        if (tag == "link" && text.find("rel=\"stylesheet\"") == std::string::npos)
            continue;
        if (std::smatch match; std::regex_search(text, match, value))
            found.push_back(match[1]);
    }
    return found;
}

TEST(WebUi, EveryWindowPathAndUnknownPathAnswersThePage)
{
    auto const& table = embedded_assets();
    auto const page = text_of(table.resolve("/index.html"));
    ASSERT_NE(page.find("<div id=\"root\">"), std::string::npos);
    for (auto const* path : {"/", "/toast", "/settings", "/onboarding-v2", "/no/such/file.js"}) {
        auto const asset = table.resolve(path);
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->path, "/index.html") << path;
        EXPECT_EQ(asset->content_type, "text/html") << path;
    }
}

TEST(WebUi, ThePageNamesOneScriptAndEveryScriptAndStylesheetItNamesIsEmbedded)
{
    auto const& table = embedded_assets();
    auto const page = text_of(table.resolve("/"));
    auto const scripts = references(page, "script", "src");
    ASSERT_EQ(scripts.size(), 1u);
    auto const stylesheets = references(page, "link", "href");
    ASSERT_FALSE(stylesheets.empty());

    struct Named {
        std::vector<std::string> paths;
        std::string_view content_type;
    };
    for (auto const& [paths, content_type] : {Named{scripts, "text/javascript"}, Named{stylesheets, "text/css"}}) {
        for (auto const& path : paths) {
            auto const asset = table.resolve(path);
            ASSERT_TRUE(asset) << path;
            EXPECT_EQ(asset->path, path);  // the file itself, not the page
            EXPECT_EQ(asset->content_type, content_type) << path;
        }
    }
}

TEST(WebUi, EveryEntryDecompressesAndFontsAreWoff2Only)
{
    auto const& table = embedded_assets();
    std::size_t fonts = 0;
    for (auto const& entry : table.entries()) {
        auto const asset = table.resolve(entry.path);
        ASSERT_TRUE(asset) << entry.path;
        EXPECT_EQ(asset->path, entry.path);
        EXPECT_EQ(asset->bytes.size(), entry.size) << entry.path;
        EXPECT_FALSE(entry.path.ends_with(".woff") || entry.path.ends_with(".ttf")) << entry.path;
        fonts += entry.path.ends_with(".woff2");
    }
    EXPECT_GT(fonts, 0u);
    for (auto const& path : references(text_of(table.resolve("/")), "link", "href")) {
        auto const stylesheet = text_of(table.resolve(path));
        EXPECT_EQ(stylesheet.find(".woff\""), std::string::npos) << path;
        EXPECT_EQ(stylesheet.find(".ttf"), std::string::npos) << path;
    }
}

}  // namespace
}  // namespace tovi::framework
