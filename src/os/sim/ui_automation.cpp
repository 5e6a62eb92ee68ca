#include "os/sim/ui_automation.h"

#include "os/sim/text.h"

#include <algorithm>

namespace tovi::sim {
namespace {

template <class T>
os::ComResult<T> failure(os::HResult code)
{
    return std::unexpected(os::ComError{code});
}

// The node an element stands for: a node of an application's tree, or a fixed one (the program's
// own windows, the desktop).
struct NodeSource {
    std::shared_ptr<App> app;
    std::vector<std::size_t> path;
    UiaNode fixed;
};

UiaNode const* follow(UiaNode const& root, std::vector<std::size_t> const& path)
{
    UiaNode const* node = &root;
    for (auto index : path) {
        if (index >= node->children.size())
            return nullptr;
        node = &node->children[index];
    }
    return node;
}

bool find_focused(UiaNode const& node, std::vector<std::size_t>& path)
{
    if (node.focused)
        return true;
    for (std::size_t i = 0; i < node.children.size(); ++i) {
        path.push_back(i);
        if (find_focused(node.children[i], path))
            return true;
        path.pop_back();
    }
    return false;
}

UiaNode own_window_node()
{
    return UiaNode{.control_type = os::uia::pane_control_type_id, .class_name = "Tovi Window", .focused = true};
}

UiaNode desktop_node()
{
    return UiaNode{.control_type = os::uia::pane_control_type_id, .class_name = "#32769", .keyboard_focusable = false};
}

// Reads one node's state at the moment of the call, through the faults that apply to it.
class Access {
public:
    Access(UiAutomation& owner, NodeSource source) : m_owner(owner), m_source(std::move(source)) {}

    template <class T, class Read>
    os::ComResult<T> read(UiaCall call, Read&& read_node) const
    {
        if (auto code = m_owner.enter(call))
            return failure<T>(*code);
        AppBlueprint blueprint;
        UiaNode const* node = &m_source.fixed;
        if (m_source.app) {
            blueprint = m_source.app->blueprint();
            node = follow(blueprint.uia, m_source.path);
            if (!node)
                return failure<T>(os::hr::uia_e_element_not_available);
        }
        if (auto failing = node->failures.find(call); failing != node->failures.end())
            return failure<T>(failing->second);
        return read_node(*node, blueprint);
    }

    NodeSource const& source() const { return m_source; }

private:
    UiAutomation& m_owner;
    NodeSource m_source;
};

class TextRange final : public os::UiaTextRange {
public:
    TextRange(Access access, std::string text) : m_access(std::move(access)), m_text(std::move(text)) {}
    os::ComResult<std::string> text(int max_length) override
    {
        return m_access.read<std::string>(UiaCall::RangeText, [&](UiaNode const&, AppBlueprint const&) {
            return max_length < 0 ? m_text : m_text.substr(0, static_cast<std::size_t>(max_length));
        });
    }

private:
    Access m_access;
    std::string m_text;
};

class ValuePattern final : public os::UiaValuePattern {
public:
    explicit ValuePattern(Access access) : m_access(std::move(access)) {}
    os::ComResult<bool> is_read_only() override
    {
        return m_access.read<bool>(UiaCall::IsReadOnly,
                                   [](UiaNode const& node, AppBlueprint const&) { return node.read_only; });
    }
    os::ComResult<std::string> value() override
    {
        return m_access.read<std::string>(UiaCall::Value, [](UiaNode const& node, AppBlueprint const& blueprint) {
            return node.value.value_or(blueprint.text);
        });
    }

private:
    Access m_access;
};

// The application's selection; the blueprint counts it in characters.
std::string selected(AppBlueprint const& blueprint)
{
    auto const text = to_u32(blueprint.text);
    auto const end = std::min(blueprint.selection_end, text.size());
    auto const start = std::min(blueprint.selection_start, end);
    return to_utf8(std::u32string_view(text).substr(start, end - start));
}

class TextPattern final : public os::UiaTextPattern {
public:
    explicit TextPattern(Access access) : m_access(std::move(access)) {}
    os::ComResult<std::vector<std::unique_ptr<os::UiaTextRange>>> selection() override
    {
        auto texts = m_access.read<std::vector<std::string>>(
            UiaCall::Selection, [](UiaNode const& node, AppBlueprint const& blueprint) {
                // With nothing selected, Windows answers one empty range at the caret.
                return node.selection.value_or(std::vector<std::string>{selected(blueprint)});
            });
        if (!texts)
            return std::unexpected(texts.error());
        std::vector<std::unique_ptr<os::UiaTextRange>> ranges;
        for (auto& text : *texts)
            ranges.push_back(std::make_unique<TextRange>(m_access, std::move(text)));
        return ranges;
    }

private:
    Access m_access;
};

class Element final : public os::UiaElement {
public:
    explicit Element(Access access) : m_access(std::move(access)) {}

    os::ComResult<int> control_type() override
    {
        return m_access.read<int>(UiaCall::ControlType,
                                  [](UiaNode const& node, AppBlueprint const&) { return node.control_type; });
    }
    os::ComResult<bool> is_enabled() override
    {
        return m_access.read<bool>(UiaCall::IsEnabled,
                                   [](UiaNode const& node, AppBlueprint const&) { return node.enabled; });
    }
    os::ComResult<bool> is_keyboard_focusable() override
    {
        return m_access.read<bool>(UiaCall::IsKeyboardFocusable,
                                   [](UiaNode const& node, AppBlueprint const&) { return node.keyboard_focusable; });
    }
    os::ComResult<std::string> class_name() override
    {
        return m_access.read<std::string>(UiaCall::ClassName,
                                          [](UiaNode const& node, AppBlueprint const&) { return node.class_name; });
    }
    os::ComResult<os::PropertyValue> property_value(int property_id) override
    {
        return m_access.read<os::PropertyValue>(UiaCall::PropertyValue,
                                                [&](UiaNode const& node, AppBlueprint const&) -> os::PropertyValue {
                                                    if (property_id == os::uia::aria_role_property_id)
                                                        return node.aria_role;
                                                    if (property_id == os::uia::aria_properties_property_id)
                                                        return node.aria_properties;
                                                    return std::monostate{};
                                                });
    }
    os::ComResult<os::Rect> bounding_rectangle() override
    {
        return m_access.read<os::Rect>(UiaCall::BoundingRectangle, [](UiaNode const& node, AppBlueprint const&) {
            return node.bounds.value_or(os::Rect{});
        });
    }
    os::ComResult<std::unique_ptr<os::UiaValuePattern>> value_pattern() override
    {
        return pattern<os::UiaValuePattern, ValuePattern>(UiaCall::ValuePattern, &UiaNode::value_pattern);
    }
    os::ComResult<std::unique_ptr<os::UiaTextPattern>> text_pattern() override
    {
        return pattern<os::UiaTextPattern, TextPattern>(UiaCall::TextPattern, &UiaNode::text_pattern);
    }

    Access const& access() const { return m_access; }

private:
    template <class Interface, class Implementation>
    os::ComResult<std::unique_ptr<Interface>> pattern(UiaCall call, UiaNode::Pattern UiaNode::*which)
    {
        auto kind = m_access.read<UiaNode::Pattern>(
            call, [&](UiaNode const& node, AppBlueprint const&) { return node.*which; });
        if (!kind)
            return std::unexpected(kind.error());
        if (*kind != UiaNode::Pattern::Present)
            return std::unique_ptr<Interface>{};
        return std::make_unique<Implementation>(m_access);
    }

    Access m_access;
};

class TreeWalker final : public os::UiaTreeWalker {
public:
    explicit TreeWalker(UiAutomation& owner) : m_owner(owner) {}

    os::ComResult<std::unique_ptr<os::UiaElement>> first_child(os::UiaElement& parent) override
    {
        return step(UiaCall::FirstChild, parent, [](std::vector<std::size_t> path) {
            path.push_back(0);
            return path;
        });
    }
    os::ComResult<std::unique_ptr<os::UiaElement>> next_sibling(os::UiaElement& element) override
    {
        return step(UiaCall::NextSibling, element, [](std::vector<std::size_t> path) {
            if (!path.empty())
                ++path.back();
            return path;
        });
    }

private:
    template <class Move>
    os::ComResult<std::unique_ptr<os::UiaElement>> step(UiaCall call, os::UiaElement& from, Move move)
    {
        auto* element = dynamic_cast<Element*>(&from);
        if (!element)
            return failure<std::unique_ptr<os::UiaElement>>(os::hr::e_no_interface);
        auto const& source = element->access().source();
        auto exists = element->access().read<bool>(call, [&](UiaNode const& node, AppBlueprint const& blueprint) {
            if (call == UiaCall::FirstChild)
                return !node.children.empty();
            auto next = move(source.path);
            return !source.path.empty() && follow(blueprint.uia, next) != nullptr;
        });
        if (!exists)
            return std::unexpected(exists.error());
        if (!*exists || !source.app)
            return std::unique_ptr<os::UiaElement>{};
        return std::make_unique<Element>(Access(m_owner, NodeSource{source.app, move(source.path), {}}));
    }

    UiAutomation& m_owner;
};

class Automation final : public os::Automation {
public:
    explicit Automation(UiAutomation& owner) : m_owner(owner) {}

    os::ComResult<std::unique_ptr<os::UiaElement>> focused_element() override
    {
        if (auto code = m_owner.enter(UiaCall::FocusedElement))
            return failure<std::unique_ptr<os::UiaElement>>(*code);
        auto& windows = m_owner.windows();
        auto const foreground = windows.foreground_window();
        if (auto app = windows.app(foreground)) {
            std::vector<std::size_t> path;
            if (!find_focused(app->blueprint().uia, path))
                path.clear();
            return element(NodeSource{app, std::move(path), {}});
        }
        return element(NodeSource{nullptr, {}, foreground == os::no_window ? desktop_node() : own_window_node()});
    }

    os::ComResult<std::unique_ptr<os::UiaElement>> element_from_handle(os::WindowHandle window) override
    {
        if (auto code = m_owner.enter(UiaCall::ElementFromHandle))
            return failure<std::unique_ptr<os::UiaElement>>(*code);
        if (auto app = m_owner.windows().app(window))
            return element(NodeSource{app, {}, {}});
        if (m_owner.windows().window_thread_process_id(window).process == own_process_id)
            return element(NodeSource{nullptr, {}, own_window_node()});
        return failure<std::unique_ptr<os::UiaElement>>(os::hr::e_fail);
    }

    os::ComResult<std::unique_ptr<os::UiaTreeWalker>> control_view_walker() override
    {
        if (auto code = m_owner.enter(UiaCall::ControlViewWalker))
            return failure<std::unique_ptr<os::UiaTreeWalker>>(*code);
        return std::make_unique<TreeWalker>(m_owner);
    }

private:
    os::ComResult<std::unique_ptr<os::UiaElement>> element(NodeSource source)
    {
        return std::make_unique<Element>(Access(m_owner, std::move(source)));
    }

    UiAutomation& m_owner;
};

}  // namespace

UiAutomation::UiAutomation(ThreadIds& threads, WindowSystem& windows, tovi::Clock& clock)
    : m_threads(threads), m_windows(windows), m_faults(clock)
{
}

os::HResult UiAutomation::co_initialize(os::Apartment apartment)
{
    if (auto code = m_faults.enter(UiaCall::CoInitialize))
        return *code;
    auto const thread = m_threads.current();
    std::lock_guard lock(m_mutex);
    auto& state = m_com[thread];
    if (state.count > 0 && state.apartment != apartment)
        return os::hr::rpc_e_changed_mode;
    state.apartment = apartment;
    return state.count++ == 0 ? os::hr::s_ok : os::hr::s_false;
}

void UiAutomation::co_uninitialize()
{
    auto const thread = m_threads.current();
    std::lock_guard lock(m_mutex);
    auto& state = m_com[thread];
    if (state.count == 0)
        state.over_released = true;
    else
        --state.count;
}

os::ComResult<std::unique_ptr<os::Automation>> UiAutomation::create_automation()
{
    if (auto code = m_faults.enter(UiaCall::CreateAutomation))
        return failure<std::unique_ptr<os::Automation>>(*code);
    auto const thread = m_threads.current();
    {
        std::lock_guard lock(m_mutex);
        auto found = m_com.find(thread);
        if (found == m_com.end() || found->second.count == 0)
            return failure<std::unique_ptr<os::Automation>>(os::hr::co_e_not_initialized);
    }
    return std::make_unique<Automation>(*this);
}

bool UiAutomation::com_balanced() const
{
    std::lock_guard lock(m_mutex);
    return std::all_of(m_com.begin(), m_com.end(),
                       [](auto const& entry) { return entry.second.count == 0 && !entry.second.over_released; });
}

}  // namespace tovi::sim
