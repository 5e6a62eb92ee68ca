#include "base/json_values.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>

namespace tovi {

nlohmann::ordered_json float_json(float value)
{
    if (!std::isfinite(value))
        return nullptr;
    // fmt prints the shortest text that round-trips as a float; reading that text as a double
    // gives the double nlohmann then prints as the same short text.
    auto const text = fmt::format("{}", value);
    double shortest = 0;
    std::from_chars(text.data(), text.data() + text.size(), shortest);
    return shortest;
}

}  // namespace tovi
