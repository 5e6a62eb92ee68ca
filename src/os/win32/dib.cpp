#include "os/win32/dib.h"

#include <windows.h>

#include <cstring>

namespace tovi::os::win32 {

std::optional<ClipboardImage> dib_to_image(std::span<std::uint8_t const> dib)
{
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return std::nullopt;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    bool const standard_masks = header.biCompression == BI_BITFIELDS && header.biBitCount == 32;
    if ((header.biCompression != BI_RGB && !standard_masks) || (header.biBitCount != 32 && header.biBitCount != 24) ||
        header.biWidth <= 0 || header.biHeight == 0)
        return std::nullopt;
    auto const width = static_cast<std::uint32_t>(header.biWidth);
    auto const height =
        static_cast<std::uint32_t>(header.biHeight < 0 ? -std::int64_t(header.biHeight) : header.biHeight);
    std::size_t const pixel_bytes = header.biBitCount / 8;
    std::size_t const stride = (std::size_t(width) * pixel_bytes + 3) & ~std::size_t(3);
    // The three masks follow a plain info header; the larger headers hold them inside.
    bool const masks_follow = header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER);
    std::size_t const offset =
        std::size_t(header.biSize) + (masks_follow ? 12 : 0) + std::size_t(header.biClrUsed) * sizeof(RGBQUAD);
    if (offset > dib.size() || height > (dib.size() - offset) / stride)
        return std::nullopt;
    ClipboardImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    bool any_alpha = false;
    for (std::uint32_t row = 0; row < height; ++row) {
        auto const source_row = header.biHeight < 0 ? row : height - 1 - row;
        auto const* source = dib.data() + offset + source_row * stride;
        auto* target = image.rgba.data() + std::size_t(row) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, source += pixel_bytes, target += 4) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = pixel_bytes == 4 ? source[3] : 255;
            any_alpha = any_alpha || target[3] != 0;
        }
    }
    if (!any_alpha)
        for (std::size_t at = 3; at < image.rgba.size(); at += 4)
            image.rgba[at] = 255;
    return image;
}

bool well_formed(ClipboardImage const& image)
{
    return image.width > 0 && image.height > 0 && image.width <= 0x7FFF'FFFF && image.height <= 0x7FFF'FFFF &&
           image.rgba.size() % (std::size_t(image.width) * 4) == 0 &&
           image.rgba.size() / (std::size_t(image.width) * 4) == image.height;
}

std::vector<std::uint8_t> image_to_dib(ClipboardImage const& image)
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = static_cast<LONG>(image.width);
    header.biHeight = static_cast<LONG>(image.height);  // bottom-up, which every reader understands
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    header.biSizeImage = image.width * image.height * 4;
    std::vector<std::uint8_t> dib(sizeof header + header.biSizeImage);
    std::memcpy(dib.data(), &header, sizeof header);
    for (std::uint32_t row = 0; row < image.height; ++row) {
        auto const* source = image.rgba.data() + std::size_t(image.height - 1 - row) * image.width * 4;
        auto* target = dib.data() + sizeof header + std::size_t(row) * image.width * 4;
        for (std::uint32_t x = 0; x < image.width; ++x, source += 4, target += 4) {
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            target[3] = source[3];
        }
    }
    return dib;
}

}  // namespace tovi::os::win32
