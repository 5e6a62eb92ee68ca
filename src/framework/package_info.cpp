#include "framework/package_info.h"

#include <charconv>

namespace tovi::framework {

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text)
{
    SemanticVersion version;
    char const* at = text.data();
    char const* const end = text.data() + text.size();
    for (auto* part : {&version.major, &version.minor, &version.patch}) {
        if (part != &version.major) {
            if (at == end || *at != '.')
                return std::nullopt;
            ++at;
        }
        auto const [next, error] = std::from_chars(at, end, *part);
        if (error != std::errc{} || (*at == '0' && next - at > 1))
            return std::nullopt;
        at = next;
    }
    if (at != end)
        return std::nullopt;
    return version;
}

}  // namespace tovi::framework
