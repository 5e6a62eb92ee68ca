#pragma once
// COM and UI Automation, as the program uses them to look at the control that has the keyboard focus
// in any application. COM is initialised per thread (CoInitializeEx / CoUninitialize, balanced by the
// caller); every UI Automation call is made on a thread that initialised COM, may be slow (it asks
// the target application) and may fail with an HRESULT. Objects are released when destroyed.

#include "os/win32.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tovi::os {

// UI Automation identifiers, with their standard values (UIA_EditControlTypeId is uia::edit_control_type_id:
// the originals are macros in the system's headers).
namespace uia {
inline constexpr int value_pattern_id = 10002, text_pattern_id = 10014;
inline constexpr int aria_role_property_id = 30101, aria_properties_property_id = 30102;
inline constexpr int button_control_type_id = 50000, combo_box_control_type_id = 50003, edit_control_type_id = 50004,
                     text_control_type_id = 50020, document_control_type_id = 50030, pane_control_type_id = 50033,
                     window_control_type_id = 50032, app_bar_control_type_id = 50040;
}  // namespace uia

enum class Apartment { SingleThreaded, MultiThreaded };  // COINIT_APARTMENTTHREADED / COINIT_MULTITHREADED

template <class T>
using ComResult = std::expected<T, ComError>;

// A VARIANT as far as the program reads one: empty, a boolean, an integer or a string.
using PropertyValue = std::variant<std::monostate, bool, std::int32_t, std::string>;

class UiaTextRange {
public:
    virtual ~UiaTextRange() = default;
    // GetText; max_length -1 for the whole text.
    virtual ComResult<std::string> text(int max_length) = 0;
};

class UiaValuePattern {
public:
    virtual ~UiaValuePattern() = default;
    virtual ComResult<bool> is_read_only() = 0;
    virtual ComResult<std::string> value() = 0;
};

class UiaTextPattern {
public:
    virtual ~UiaTextPattern() = default;
    // GetSelection: the selected ranges in order (several for a multiple selection).
    virtual ComResult<std::vector<std::unique_ptr<UiaTextRange>>> selection() = 0;
};

class UiaElement {
public:
    virtual ~UiaElement() = default;
    virtual ComResult<int> control_type() = 0;
    virtual ComResult<bool> is_enabled() = 0;
    virtual ComResult<bool> is_keyboard_focusable() = 0;
    virtual ComResult<std::string> class_name() = 0;
    virtual ComResult<PropertyValue> property_value(int property_id) = 0;
    virtual ComResult<Rect> bounding_rectangle() = 0;
    // GetCurrentPattern and QueryInterface: a success holding nullptr means the element does not
    // support the pattern.
    virtual ComResult<std::unique_ptr<UiaValuePattern>> value_pattern() = 0;
    virtual ComResult<std::unique_ptr<UiaTextPattern>> text_pattern() = 0;
};

// A tree walker over the control view; nullptr answers mean there is no such element.
class UiaTreeWalker {
public:
    virtual ~UiaTreeWalker() = default;
    virtual ComResult<std::unique_ptr<UiaElement>> first_child(UiaElement& parent) = 0;
    virtual ComResult<std::unique_ptr<UiaElement>> next_sibling(UiaElement& element) = 0;
};

// IUIAutomation.
class Automation {
public:
    virtual ~Automation() = default;
    virtual ComResult<std::unique_ptr<UiaElement>> focused_element() = 0;
    virtual ComResult<std::unique_ptr<UiaElement>> element_from_handle(WindowHandle window) = 0;
    virtual ComResult<std::unique_ptr<UiaTreeWalker>> control_view_walker() = 0;
};

class UiAutomation {
public:
    virtual ~UiAutomation() = default;
    // S_OK, S_FALSE when this thread already is in that apartment, or a failure such as
    // RPC_E_CHANGED_MODE. Only a success is balanced by co_uninitialize.
    virtual HResult co_initialize(Apartment apartment) = 0;
    virtual void co_uninitialize() = 0;
    // CoCreateInstance(CLSID_CUIAutomation).
    virtual ComResult<std::unique_ptr<Automation>> create_automation() = 0;
};

}  // namespace tovi::os
