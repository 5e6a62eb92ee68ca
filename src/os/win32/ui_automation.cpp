#include "os/win32/ui_automation.h"

#include "os/win32/text_pattern_interfaces.h"
#include "os/win32/wide_text.h"

#include <windows.h>
#include <wrl/client.h>

namespace tovi::os::win32 {
namespace {

using Microsoft::WRL::ComPtr;

std::unexpected<ComError> failed(HRESULT result) { return std::unexpected(ComError{result}); }

// Takes a BSTR the callee allocated.
std::string take(BSTR text)
{
    std::string utf8 = text ? to_utf8(std::wstring_view(text, SysStringLen(text))) : std::string();
    SysFreeString(text);
    return utf8;
}

class TextRange final : public UiaTextRange {
public:
    explicit TextRange(ComPtr<IUIAutomationTextRange> range) : m_range(std::move(range)) {}
    ComResult<std::string> text(int max_length) override
    {
        BSTR text = nullptr;
        if (HRESULT const result = m_range->GetText(max_length, &text); FAILED(result))
            return failed(result);
        return take(text);
    }

private:
    ComPtr<IUIAutomationTextRange> m_range;
};

class ValuePattern final : public UiaValuePattern {
public:
    explicit ValuePattern(ComPtr<IUIAutomationValuePattern> pattern) : m_pattern(std::move(pattern)) {}
    ComResult<bool> is_read_only() override
    {
        BOOL read_only = FALSE;
        if (HRESULT const result = m_pattern->get_CurrentIsReadOnly(&read_only); FAILED(result))
            return failed(result);
        return read_only != FALSE;
    }
    ComResult<std::string> value() override
    {
        BSTR value = nullptr;
        if (HRESULT const result = m_pattern->get_CurrentValue(&value); FAILED(result))
            return failed(result);
        return take(value);
    }

private:
    ComPtr<IUIAutomationValuePattern> m_pattern;
};

class TextPattern final : public UiaTextPattern {
public:
    explicit TextPattern(ComPtr<IUIAutomationTextPattern> pattern) : m_pattern(std::move(pattern)) {}
    ComResult<std::vector<std::unique_ptr<UiaTextRange>>> selection() override
    {
        ComPtr<IUIAutomationTextRangeArray> ranges;
        if (HRESULT const result = m_pattern->GetSelection(ranges.GetAddressOf()); FAILED(result))
            return failed(result);
        std::vector<std::unique_ptr<UiaTextRange>> list;
        if (!ranges)
            return list;
        int length = 0;
        if (HRESULT const result = ranges->get_Length(&length); FAILED(result))
            return failed(result);
        for (int i = 0; i < length; ++i) {
            ComPtr<IUIAutomationTextRange> range;
            if (HRESULT const result = ranges->GetElement(i, range.GetAddressOf()); FAILED(result))
                return failed(result);
            list.push_back(std::make_unique<TextRange>(std::move(range)));
        }
        return list;
    }

private:
    ComPtr<IUIAutomationTextPattern> m_pattern;
};

class Element final : public UiaElement {
public:
    explicit Element(ComPtr<IUIAutomationElement> element) : m_element(std::move(element)) {}
    IUIAutomationElement* get() const { return m_element.Get(); }

    ComResult<int> control_type() override
    {
        CONTROLTYPEID type = 0;
        if (HRESULT const result = m_element->get_CurrentControlType(&type); FAILED(result))
            return failed(result);
        return type;
    }
    ComResult<bool> is_enabled() override { return flag(&IUIAutomationElement::get_CurrentIsEnabled); }
    ComResult<bool> is_keyboard_focusable() override
    {
        return flag(&IUIAutomationElement::get_CurrentIsKeyboardFocusable);
    }
    ComResult<std::string> class_name() override
    {
        BSTR name = nullptr;
        if (HRESULT const result = m_element->get_CurrentClassName(&name); FAILED(result))
            return failed(result);
        return take(name);
    }
    // Empty, a boolean, a 32-bit integer or a string; any other kind reads as empty.
    ComResult<PropertyValue> property_value(int property_id) override
    {
        VARIANT value;
        VariantInit(&value);
        if (HRESULT const result = m_element->GetCurrentPropertyValue(property_id, &value); FAILED(result))
            return failed(result);
        PropertyValue answer;
        if (value.vt == VT_BOOL)
            answer = value.boolVal != VARIANT_FALSE;
        else if (value.vt == VT_I4)
            answer = static_cast<std::int32_t>(value.lVal);
        else if (value.vt == VT_BSTR)
            answer =
                value.bstrVal ? to_utf8(std::wstring_view(value.bstrVal, SysStringLen(value.bstrVal))) : std::string();
        VariantClear(&value);
        return answer;
    }
    ComResult<Rect> bounding_rectangle() override
    {
        RECT bounds{};
        if (HRESULT const result = m_element->get_CurrentBoundingRectangle(&bounds); FAILED(result))
            return failed(result);
        return Rect{bounds.left, bounds.top, bounds.right, bounds.bottom};
    }
    ComResult<std::unique_ptr<UiaValuePattern>> value_pattern() override
    {
        return pattern<IUIAutomationValuePattern, ValuePattern, UiaValuePattern>(UIA_ValuePatternId);
    }
    ComResult<std::unique_ptr<UiaTextPattern>> text_pattern() override
    {
        return pattern<IUIAutomationTextPattern, TextPattern, UiaTextPattern>(UIA_TextPatternId);
    }

private:
    ComResult<bool> flag(HRESULT (STDMETHODCALLTYPE IUIAutomationElement::*get)(BOOL*))
    {
        BOOL value = FALSE;
        if (HRESULT const result = (m_element.Get()->*get)(&value); FAILED(result))
            return failed(result);
        return value != FALSE;
    }

    // GetCurrentPattern, then QueryInterface for the pattern's own interface: a null pattern is an
    // element without it.
    template <class Interface, class Wrapper, class Answer>
    ComResult<std::unique_ptr<Answer>> pattern(PATTERNID id)
    {
        ComPtr<IUnknown> unknown;
        if (HRESULT const result = m_element->GetCurrentPattern(id, unknown.GetAddressOf()); FAILED(result))
            return failed(result);
        if (!unknown)
            return nullptr;
        ComPtr<Interface> typed;
        if (HRESULT const result = unknown.As(&typed); FAILED(result))
            return failed(result);
        return std::make_unique<Wrapper>(std::move(typed));
    }

    ComPtr<IUIAutomationElement> m_element;
};

ComResult<std::unique_ptr<UiaElement>> wrapped(HRESULT result, ComPtr<IUIAutomationElement> element)
{
    if (FAILED(result))
        return failed(result);
    if (!element)
        return nullptr;
    return std::make_unique<Element>(std::move(element));
}

class TreeWalker final : public UiaTreeWalker {
public:
    explicit TreeWalker(ComPtr<IUIAutomationTreeWalker> walker) : m_walker(std::move(walker)) {}
    ComResult<std::unique_ptr<UiaElement>> first_child(UiaElement& parent) override
    {
        auto* ours = dynamic_cast<Element*>(&parent);
        if (!ours)
            return failed(E_INVALIDARG);
        ComPtr<IUIAutomationElement> child;
        return wrapped(m_walker->GetFirstChildElement(ours->get(), child.GetAddressOf()), child);
    }
    ComResult<std::unique_ptr<UiaElement>> next_sibling(UiaElement& element) override
    {
        auto* ours = dynamic_cast<Element*>(&element);
        if (!ours)
            return failed(E_INVALIDARG);
        ComPtr<IUIAutomationElement> sibling;
        return wrapped(m_walker->GetNextSiblingElement(ours->get(), sibling.GetAddressOf()), sibling);
    }

private:
    ComPtr<IUIAutomationTreeWalker> m_walker;
};

class AutomationClient final : public Automation {
public:
    explicit AutomationClient(ComPtr<IUIAutomation> automation) : m_automation(std::move(automation)) {}
    ComResult<std::unique_ptr<UiaElement>> focused_element() override
    {
        ComPtr<IUIAutomationElement> element;
        return wrapped(m_automation->GetFocusedElement(element.GetAddressOf()), element);
    }
    ComResult<std::unique_ptr<UiaElement>> element_from_handle(WindowHandle window) override
    {
        ComPtr<IUIAutomationElement> element;
        return wrapped(m_automation->ElementFromHandle(reinterpret_cast<UIA_HWND>(raw(window)), element.GetAddressOf()),
                       element);
    }
    ComResult<std::unique_ptr<UiaTreeWalker>> control_view_walker() override
    {
        ComPtr<IUIAutomationTreeWalker> walker;
        if (HRESULT const result = m_automation->get_ControlViewWalker(walker.GetAddressOf()); FAILED(result))
            return failed(result);
        return std::make_unique<TreeWalker>(std::move(walker));
    }

private:
    ComPtr<IUIAutomation> m_automation;
};

}  // namespace

HResult UiAutomation::co_initialize(Apartment apartment)
{
    return CoInitializeEx(nullptr,
                          apartment == Apartment::SingleThreaded ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED);
}

void UiAutomation::co_uninitialize() { CoUninitialize(); }

ComResult<std::unique_ptr<Automation>> UiAutomation::create_automation()
{
    ComPtr<IUIAutomation> automation;
    HRESULT const result =
        CoCreateInstance(__uuidof(CUIAutomation), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IUIAutomation),
                         reinterpret_cast<void**>(automation.GetAddressOf()));
    if (FAILED(result))
        return failed(result);
    return std::make_unique<AutomationClient>(std::move(automation));
}

}  // namespace tovi::os::win32
