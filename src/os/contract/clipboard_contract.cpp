// What every os::Clipboard does, on the backend this executable was built for. The clipboard is
// the desktop's own, shared with every other program: each test writes before it reads.

#include "os/contract/desktop_contract.h"

#include <algorithm>

namespace tovi::os::contract {
namespace {

ClipboardImage gradient(std::uint32_t width, std::uint32_t height)
{
    ClipboardImage image{width, height, {}};
    for (std::uint32_t i = 0; i < width * height; ++i)
        image.rgba.insert(image.rgba.end(), {std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i % 3 * 100),
                                             std::uint8_t(64 + i * 11)});
    return image;
}

class ClipboardContract : public Contract {
protected:
    std::shared_ptr<Clipboard> clipboard = make_clipboard(scratch());
};

TEST_F(ClipboardContract, TextReadsBackAsWritten)
{
    struct Case {
        std::string_view name;
        std::string text;
    };
    Case const cases[] = {
        {"plain", "hello"},
        {"Windows line ends", "first\r\nsecond\r\n"},
        {"beyond the Basic Multilingual Plane", "dictated 中文 😀 text"},
        {"long", std::string(100000, 'x')},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard->write_text(c.text));
        auto text = clipboard->read_text();
        ASSERT_TRUE(text) << text.error().text();
        EXPECT_EQ(*text, c.text);
    }
}

TEST_F(ClipboardContract, EveryWriteChangesTheSequenceNumber)
{
    auto const before = clipboard->sequence_number();
    ASSERT_TRUE(clipboard->write_text("same"));
    auto const after_first = clipboard->sequence_number();
    ASSERT_TRUE(clipboard->write_text("same"));
    auto const after_second = clipboard->sequence_number();
    EXPECT_NE(after_first, before);
    EXPECT_NE(after_second, after_first) << "writing the same text again is a write too";
    (void)clipboard->read_text();
    EXPECT_EQ(clipboard->sequence_number(), after_second) << "a read is no write";
}

// The program's text is a promise the first paste redeems: that paste is seen, later ones are not.
TEST_F(ClipboardContract, ThePasteOfTheProgramsTextIsSeen)
{
    for (bool const with_all : {false, true}) {
        SCOPED_TRACE(with_all ? "write_all" : "write_text");
        ClipboardContents contents;
        contents.text = "pasted";
        ASSERT_TRUE(with_all ? clipboard->write_all(contents) : clipboard->write_text("pasted"));
        auto const written = clipboard->text_requests();
        EXPECT_TRUE(written.later_ones_seen);
        EXPECT_EQ(clipboard->read_text().value_or(""), "pasted");
        EXPECT_EQ(clipboard->text_requests(), written) << "the program's own read is no request";

        EXPECT_EQ(paste_as_application(*clipboard), "pasted");
        auto const pasted = clipboard->text_requests();
        EXPECT_EQ(pasted.count, written.count + 1);
        EXPECT_EQ(paste_as_application(*clipboard), "pasted") << "the text stays for later readers";
        // Windows renders a promised text once, for its first reader; X asks the owner every time.
        EXPECT_EQ(clipboard->text_requests().count, pasted.count + (pasted.later_ones_seen ? 1 : 0));
    }
}

TEST_F(ClipboardContract, AWriteReplacesEveryFormat)
{
    ASSERT_TRUE(clipboard->write_text("old text"));
    ASSERT_TRUE(clipboard->write_image(gradient(2, 2)));
    EXPECT_FALSE(clipboard->read_text()) << "the image's write left the text there";
    ASSERT_TRUE(clipboard->write_text("new text"));
    EXPECT_FALSE(clipboard->read_image()) << "the text's write left the image there";
}

TEST_F(ClipboardContract, ImageReadsBackAsWritten)
{
    auto const image = gradient(5, 3);  // rows of 20 bytes: no padding hides a swapped row
    ASSERT_TRUE(clipboard->write_image(image));
    auto read = clipboard->read_image();
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->width, image.width);
    EXPECT_EQ(read->height, image.height);
    EXPECT_EQ(read->rgba, image.rgba);
}

TEST_F(ClipboardContract, SavedContentsArePutBackWhole)
{
    ClipboardContents const saved{
        .text = "the user's text",
        .image = gradient(3, 2),
        .other = {OpaqueClipboardFormat{0, "Tovi Contract Format", {0, 1, 2, 250, 251}}},
    };
    ASSERT_TRUE(clipboard->write_all(saved));
    auto read = clipboard->read_all();
    ASSERT_TRUE(read) << read.error().text();
    EXPECT_EQ(read->text, saved.text);
    EXPECT_EQ(read->image, saved.image);
    auto format = std::ranges::find(read->other, saved.other[0].name, &OpaqueClipboardFormat::name);
    ASSERT_NE(format, read->other.end()) << "the opaque format was lost";
    // Memory the system hands out may be rounded up past what was put there.
    ASSERT_GE(format->data.size(), saved.other[0].data.size());
    EXPECT_TRUE(std::equal(saved.other[0].data.begin(), saved.other[0].data.end(), format->data.begin()));

    // Read back and written again, it is still the same: nothing derived piles up.
    ASSERT_TRUE(clipboard->write_all(*read));
    auto again = clipboard->read_all();
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *read);
}

TEST_F(ClipboardContract, AnImageThatDoesNotFitItsSizeIsRefused)
{
    ASSERT_TRUE(clipboard->write_text("kept"));
    auto short_of_pixels = gradient(3, 3);
    short_of_pixels.rgba.pop_back();
    EXPECT_FALSE(clipboard->write_image(short_of_pixels));
    EXPECT_FALSE(clipboard->write_image(ClipboardImage{0, 0, {}}));
    EXPECT_EQ(clipboard->read_text(), "kept") << "a refused write emptied the clipboard";
}

TEST_F(ClipboardContract, AMissingFormatIsAnError)
{
    ASSERT_TRUE(clipboard->write_image(gradient(1, 1)));
    EXPECT_FALSE(clipboard->read_text());
    ASSERT_TRUE(clipboard->write_text("only text"));
    EXPECT_FALSE(clipboard->read_image());
    auto all = clipboard->read_all();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->text, "only text");
    EXPECT_FALSE(all->image);
}

}  // namespace
}  // namespace tovi::os::contract
