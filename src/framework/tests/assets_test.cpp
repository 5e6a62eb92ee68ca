#include "framework/assets.h"

#include <gtest/gtest.h>

#include <brotli/encode.h>

namespace tovi::framework {
namespace {

std::string text_of(std::optional<Asset> const& asset)
{
    return asset ? std::string(asset->bytes.begin(), asset->bytes.end()) : "<none>";
}

TEST(Assets, EveryRouteAndUnknownPathFallsBackToTheIndexPage)
{
    auto const& table = embedded_assets();  // the test fixture folder, embedded at build time
    auto const index = table.resolve("/index.html");
    ASSERT_TRUE(index);
    EXPECT_EQ(index->content_type, "text/html");
    EXPECT_NE(text_of(index).find("<title>fixture</title>"), std::string::npos);

    for (auto const* path : {"/", "/toast", "/settings?autoLogin=true", "/no/such/file.png", "index.html"}) {
        SCOPED_TRACE(path);
        auto const asset = table.resolve(path);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->path, "/index.html");
    }
    auto const script = table.resolve("/assets/fixture.js?v=1");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->path, "/assets/fixture.js");
    EXPECT_EQ(script->content_type, "text/javascript");
    EXPECT_NE(text_of(script).find("__tovi_bridge"), std::string::npos);
}

TEST(Assets, ResolvesHtmlAndFolderIndexesBeforeFallingBack)
{
    auto compress = [](std::string_view text) {
        std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
        std::size_t size = out.size();
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                              reinterpret_cast<std::uint8_t const*>(text.data()), &size, out.data());
        out.resize(size);
        return out;
    };
    auto const index = compress("index"), about = compress("about"), docs = compress("docs");
    std::vector<std::uint8_t> const corrupt{1, 2, 3};
    AssetEntry const entries[] = {{"/index.html", index, 5},
                                  {"/about.html", about, 5},
                                  {"/docs/index.html", docs, 4},
                                  {"/broken.css", corrupt, 10}};
    AssetTable const table{entries};

    EXPECT_EQ(text_of(table.resolve("/about")), "about");
    EXPECT_EQ(text_of(table.resolve("/docs/")), "docs");
    EXPECT_EQ(text_of(table.resolve("/nothing")), "index");
    EXPECT_FALSE(table.resolve("/broken.css").has_value());
    EXPECT_FALSE(AssetTable{}.resolve("/").has_value());
}

TEST(Assets, ContentTypeFollowsTheExtension)
{
    EXPECT_EQ(content_type_for("/assets/KaTeX_Main-Regular.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for("/assets/index.css"), "text/css");
    EXPECT_EQ(content_type_for("/vite.svg"), "image/svg+xml");
    EXPECT_EQ(content_type_for("/LICENSE"), "application/octet-stream");
}

}  // namespace
}  // namespace tovi::framework
