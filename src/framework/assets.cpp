#include "framework/assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <utility>

namespace tovi::framework {

namespace {

std::optional<std::vector<std::uint8_t>> decompress(AssetEntry const& entry)
{
    std::vector<std::uint8_t> bytes(entry.size);
    std::size_t decoded = bytes.size();
    auto const status =
        BrotliDecoderDecompress(entry.compressed.size(), entry.compressed.data(), &decoded, bytes.data());
    if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded != entry.size)
        return std::nullopt;
    return bytes;
}

}  // namespace

AssetEntry const* AssetTable::find(std::string_view path) const
{
    auto const found = std::ranges::find(m_entries, path, &AssetEntry::path);
    return found == m_entries.end() ? nullptr : &*found;
}

std::optional<Asset> AssetTable::resolve(std::string_view request_path) const
{
    auto path = std::string{request_path.substr(0, request_path.find_first_of("?#"))};
    if (!path.starts_with('/'))
        path = "/" + path;
    if (path.ends_with('/'))
        path.pop_back();

    for (auto const& candidate : {path, path + ".html", path + "/index.html", std::string{"/index.html"}}) {
        auto const* entry = find(candidate);
        if (!entry)
            continue;
        auto bytes = decompress(*entry);
        if (!bytes)
            return std::nullopt;
        return Asset{std::string{entry->path}, content_type_for(entry->path), std::move(*bytes)};
    }
    return std::nullopt;
}

std::string content_type_for(std::string_view path)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".wasm", "application/wasm"},
    }};
    auto const dot = path.rfind('.');
    if (dot != std::string_view::npos) {
        auto const extension = path.substr(dot);
        for (auto const& [suffix, type] : types)
            if (extension == suffix)
                return std::string{type};
    }
    return "application/octet-stream";
}

}  // namespace tovi::framework
