#pragma once
// The web UI embedded in the program: a table of Brotli-compressed files, built by
// tovi_embed_assets(target folder), which defines `embedded_assets()` in the target. The gtk host
// serves it from the application's own origin; any thread may look assets up.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovi::framework {

struct AssetEntry {
    std::string_view path;  // "/index.html", "/assets/index.js"
    std::span<std::uint8_t const> compressed;
    std::size_t size;  // bytes once decompressed
};

struct Asset {
    std::string path;  // the entry that answered
    std::string content_type;
    std::vector<std::uint8_t> bytes;
};

class AssetTable {
public:
    AssetTable() = default;
    explicit AssetTable(std::span<AssetEntry const> entries) : m_entries(entries) {}

    // A request path (query and fragment ignored) as the origin answers it: the path itself, then
    // with ".html", then with "/index.html", then "/index.html". None only when nothing answers or an
    // entry does not decompress.
    std::optional<Asset> resolve(std::string_view request_path) const;
    std::span<AssetEntry const> entries() const { return m_entries; }

private:
    AssetEntry const* find(std::string_view path) const;
    std::span<AssetEntry const> m_entries;
};

std::string content_type_for(std::string_view path);

// Defined by the source that tovi_embed_assets generates for the target.
AssetTable const& embedded_assets();

}  // namespace tovi::framework
