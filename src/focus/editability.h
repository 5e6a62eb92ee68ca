#pragma once
// How far the focused control is known to take text, and what the selection reader found. The
// pipeline decides with the editability whether to replace the selection, paste, or show the result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovi::focus {

enum class Editability : std::uint8_t {
    NonEditable = 0,  // the result goes to the result window instead
    Assumed = 1,      // a paste goes ahead, a replacement of the selection is not trusted
    Confirmed = 2,
};

constexpr std::string_view editability_name(Editability editability)
{
    switch (editability) {
    case Editability::Assumed: return "Assumed";
    case Editability::Confirmed: return "Confirmed";
    default: return "NonEditable";
    }
}

// 2 Confirmed, 1 Assumed, anything else NonEditable.
constexpr Editability editability_from_byte(std::uint8_t value)
{
    return value == 2 ? Editability::Confirmed : value == 1 ? Editability::Assumed : Editability::NonEditable;
}

struct SelectionInfo {
    std::optional<std::string> selected_text = {};  // never empty when present
    Editability editability = Editability::NonEditable;
    bool has_text_pattern = false;
    bool has_value_pattern = false;  // supported and its read-only flag could be read
    int control_type = 0;            // UI Automation control type id, 0 when unknown
};

}  // namespace tovi::focus
