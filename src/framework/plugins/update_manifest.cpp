#include "framework/plugins/update_manifest.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace tovi::framework::plugins {

namespace {

std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        auto const end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

bool all_digits(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

bool is_identifier(std::string_view text)
{
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    });
}

bool has_leading_zero(std::string_view digits) { return digits.size() > 1 && digits.front() == '0'; }

std::optional<std::uint64_t> version_number(std::string_view text)
{
    if (!all_digits(text) || has_leading_zero(text))
        return std::nullopt;
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::strong_ordering compare_identifier(std::string const& a, std::string const& b)
{
    bool const a_number = all_digits(a), b_number = all_digits(b);
    if (a_number && b_number)  // no leading zeros, so the longer one is the larger
        return a.size() != b.size() ? a.size() <=> b.size() : a.compare(b) <=> 0;
    if (a_number != b_number)
        return a_number ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.compare(b) <=> 0;
}

std::expected<std::optional<std::string>, Error> optional_text(Json const& manifest, char const* key)
{
    auto const found = manifest.find(key);
    if (found == manifest.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        return std::unexpected(Error(fmt::format("the update manifest's {} is not text", key)));
    return found->get<std::string>();
}

}  // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(std::string_view text)
{
    if (auto const plus = text.find('+'); plus != std::string_view::npos) {
        if (!std::ranges::all_of(split(text.substr(plus + 1), '.'), is_identifier))
            return std::nullopt;
        text = text.substr(0, plus);
    }
    ReleaseVersion version;
    if (auto const dash = text.find('-'); dash != std::string_view::npos) {
        for (auto const identifier : split(text.substr(dash + 1), '.')) {
            if (!is_identifier(identifier) || (all_digits(identifier) && has_leading_zero(identifier)))
                return std::nullopt;
            version.prerelease.emplace_back(identifier);
        }
        text = text.substr(0, dash);
    }
    auto const core = split(text, '.');
    if (core.size() != 3)
        return std::nullopt;
    auto const major = version_number(core[0]), minor = version_number(core[1]), patch = version_number(core[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering operator<=>(ReleaseVersion const& a, ReleaseVersion const& b)
{
    if (auto const core = std::tie(a.major, a.minor, a.patch) <=> std::tie(b.major, b.minor, b.patch); core != 0)
        return core;
    if (a.prerelease.empty() != b.prerelease.empty())
        return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    auto const common = std::min(a.prerelease.size(), b.prerelease.size());
    for (std::size_t i = 0; i < common; ++i)
        if (auto const order = compare_identifier(a.prerelease[i], b.prerelease[i]); order != 0)
            return order;
    return a.prerelease.size() <=> b.prerelease.size();
}

std::expected<UpdateManifest, Error> parse_update_manifest(std::string_view text)
{
    auto raw = Json::parse(text, nullptr, false);
    if (raw.is_discarded())
        return std::unexpected(Error("the update manifest is not valid JSON"));
    if (!raw.is_object())
        return std::unexpected(Error("the update manifest is not a JSON object"));

    UpdateManifest manifest;
    auto const version = string_member(raw, "version");
    if (!version)
        return std::unexpected(Error("the update manifest has no version"));
    auto const release = ReleaseVersion::parse(*version);
    if (!release)
        return std::unexpected(
            Error(fmt::format("the update manifest's version \"{}\" is not a semantic version", *version)));
    manifest.version = *version;
    manifest.release = *release;

    auto date = optional_text(raw, "date");
    if (!date)
        return std::unexpected(date.error());
    auto body = optional_text(raw, "body");
    if (!body)
        return std::unexpected(body.error());
    manifest.date = std::move(*date);
    manifest.body = std::move(*body);

    auto const platforms = raw.find("platforms");
    if (platforms == raw.end() || !platforms->is_object())
        return std::unexpected(Error("the update manifest has no platforms object"));
    if (auto const entry = platforms->find(update_platform); entry != platforms->end()) {
        auto url = string_member(*entry, "url");
        auto signature = string_member(*entry, "signature");
        if (!url || !signature)
            return std::unexpected(
                Error(fmt::format("the update manifest's {} entry needs a url and a signature", update_platform)));
        manifest.package = UpdatePackage{std::move(*url), std::move(*signature)};
    }
    manifest.raw = std::move(raw);
    return manifest;
}

}  // namespace tovi::framework::plugins
