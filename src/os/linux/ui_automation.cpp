#include "os/linux/ui_automation.h"

#include "os/linux/accessibility_bus.h"

#include <atspi/atspi-constants.h>
#include <gio/gio.h>

#include <algorithm>
#include <functional>
#include <optional>

namespace tovi::os::lnx {
namespace {

using a11y::ObjectRef;
using a11y::Variant;

constexpr char const* accessible_interface = "org.a11y.atspi.Accessible";
constexpr char const* text_interface = "org.a11y.atspi.Text";
constexpr int custom_control_type = 50025;
constexpr int tool_bar_control_type = 50021;

struct ComThread {
    int count = 0;
    Apartment apartment = Apartment::SingleThreaded;
};
thread_local ComThread com_thread;

template <class T>
ComResult<T> not_available()
{
    return std::unexpected(ComError{hr::uia_e_element_not_available});
}

int control_type_of(std::uint32_t role)
{
    switch (role) {
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_PASSWORD_TEXT:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_SPIN_BUTTON:
    case ATSPI_ROLE_EDITBAR:
    case ATSPI_ROLE_TERMINAL: return uia::edit_control_type_id;
    case ATSPI_ROLE_DOCUMENT_FRAME:
    case ATSPI_ROLE_DOCUMENT_WEB:
    case ATSPI_ROLE_DOCUMENT_TEXT:
    case ATSPI_ROLE_DOCUMENT_EMAIL:
    case ATSPI_ROLE_DOCUMENT_SPREADSHEET:
    case ATSPI_ROLE_DOCUMENT_PRESENTATION: return uia::document_control_type_id;
    case ATSPI_ROLE_COMBO_BOX: return uia::combo_box_control_type_id;
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_TOGGLE_BUTTON: return uia::button_control_type_id;
    case ATSPI_ROLE_LABEL:
    case ATSPI_ROLE_STATIC:
    case ATSPI_ROLE_CAPTION:
    case ATSPI_ROLE_PARAGRAPH: return uia::text_control_type_id;
    case ATSPI_ROLE_FRAME:
    case ATSPI_ROLE_WINDOW:
    case ATSPI_ROLE_DIALOG: return uia::window_control_type_id;
    case ATSPI_ROLE_PANEL:
    case ATSPI_ROLE_FILLER:
    case ATSPI_ROLE_SCROLL_PANE:
    case ATSPI_ROLE_VIEWPORT: return uia::pane_control_type_id;
    case ATSPI_ROLE_TOOL_BAR: return tool_bar_control_type;
    default: return custom_control_type;
    }
}

// One object of another application. Values that do not change while the element is looked at
// (role, interfaces) are read once.
class Element final : public std::enable_shared_from_this<Element> {
public:
    Element(std::shared_ptr<a11y::Bus> bus, ObjectRef object) : m_bus(std::move(bus)), m_object(std::move(object)) {}

    ComResult<Variant> call(char const* interface, char const* method, GVariant* parameters, char const* reply_type)
    {
        auto reply = m_bus->call(m_object, interface, method, parameters, reply_type);
        if (!reply)
            return not_available<Variant>();
        return std::move(*reply);
    }

    ComResult<std::uint32_t> role()
    {
        if (!m_role) {
            auto reply = call(accessible_interface, "GetRole", nullptr, "(u)");
            if (!reply)
                return std::unexpected(reply.error());
            std::uint32_t value = 0;
            g_variant_get(reply->get(), "(u)", &value);
            m_role = value;
        }
        return *m_role;
    }

    ComResult<a11y::States> states()
    {
        auto reply = call(accessible_interface, "GetState", nullptr, "(au)");
        if (!reply)
            return std::unexpected(reply.error());
        return a11y::state_set(reply->get());
    }

    ComResult<bool> has_interface(std::string_view name)
    {
        if (!m_interfaces) {
            auto reply = call(accessible_interface, "GetInterfaces", nullptr, "(as)");
            if (!reply)
                return std::unexpected(reply.error());
            std::vector<std::string> names;
            GVariantIter* iter = nullptr;
            gchar const* each = nullptr;
            g_variant_get(reply->get(), "(as)", &iter);
            while (g_variant_iter_next(iter, "&s", &each))
                names.emplace_back(each);
            g_variant_iter_free(iter);
            m_interfaces = std::move(names);
        }
        return std::ranges::find(*m_interfaces, name) != m_interfaces->end();
    }

    ComResult<std::optional<std::string>> attribute(char const* name)
    {
        auto reply = call(accessible_interface, "GetAttributes", nullptr, "(a{ss})");
        if (!reply)
            return std::unexpected(reply.error());
        Variant map(g_variant_get_child_value(reply->get(), 0));
        gchar const* value = nullptr;
        if (!g_variant_lookup(map.get(), name, "&s", &value))
            return std::optional<std::string>();
        return std::optional<std::string>(value);
    }

    ComResult<std::string> text(int start, int end)
    {
        auto reply = call(text_interface, "GetText", g_variant_new("(ii)", start, end), "(s)");
        if (!reply)
            return std::unexpected(reply.error());
        gchar const* value = nullptr;
        g_variant_get(reply->get(), "(&s)", &value);
        return std::string(value ? value : "");
    }

private:
    std::shared_ptr<a11y::Bus> m_bus;
    ObjectRef m_object;
    std::optional<std::uint32_t> m_role;
    std::optional<std::vector<std::string>> m_interfaces;
};

// At most `max_length` characters (UTF-8 code points) of `text`; -1 for all.
std::string first_characters(std::string text, int max_length)
{
    if (max_length < 0)
        return text;
    std::size_t at = 0;
    for (int count = 0; at < text.size() && count < max_length; ++count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    text.resize(at);
    return text;
}

class TextRange final : public UiaTextRange {
public:
    TextRange(std::shared_ptr<Element> element, int start, int end)
        : m_element(std::move(element)), m_start(start), m_end(end)
    {
    }
    ComResult<std::string> text(int max_length) override
    {
        auto whole = m_element->text(m_start, m_end);
        if (!whole)
            return whole;
        return first_characters(std::move(*whole), max_length);
    }

private:
    std::shared_ptr<Element> m_element;
    int m_start, m_end;  // character offsets
};

class TextPattern final : public UiaTextPattern {
public:
    explicit TextPattern(std::shared_ptr<Element> element) : m_element(std::move(element)) {}
    ComResult<std::vector<std::unique_ptr<UiaTextRange>>> selection() override
    {
        auto count = m_element->call(text_interface, "GetNSelections", nullptr, "(i)");
        if (!count)
            return std::unexpected(count.error());
        int selections = 0;
        g_variant_get(count->get(), "(i)", &selections);
        std::vector<std::unique_ptr<UiaTextRange>> ranges;
        for (int i = 0; i < selections; ++i) {
            auto range = m_element->call(text_interface, "GetSelection", g_variant_new("(i)", i), "(ii)");
            if (!range)
                return std::unexpected(range.error());
            int start = 0, end = 0;
            g_variant_get(range->get(), "(ii)", &start, &end);
            ranges.push_back(std::make_unique<TextRange>(m_element, start, end));
        }
        return ranges;
    }

private:
    std::shared_ptr<Element> m_element;
};

class ValuePattern final : public UiaValuePattern {
public:
    explicit ValuePattern(std::shared_ptr<Element> element) : m_element(std::move(element)) {}
    ComResult<bool> is_read_only() override
    {
        auto states = m_element->states();
        if (!states)
            return std::unexpected(states.error());
        return !a11y::has(*states, ATSPI_STATE_EDITABLE) || a11y::has(*states, ATSPI_STATE_READ_ONLY);
    }
    ComResult<std::string> value() override { return m_element->text(0, -1); }

private:
    std::shared_ptr<Element> m_element;
};

class UiaElementOnBus final : public UiaElement {
public:
    explicit UiaElementOnBus(std::shared_ptr<Element> element) : m_element(std::move(element)) {}

    ComResult<int> control_type() override
    {
        auto role = m_element->role();
        if (!role)
            return std::unexpected(role.error());
        return control_type_of(*role);
    }
    ComResult<bool> is_enabled() override { return state(ATSPI_STATE_ENABLED); }
    ComResult<bool> is_keyboard_focusable() override { return state(ATSPI_STATE_FOCUSABLE); }
    // The toolkit's own class name, where it names one.
    ComResult<std::string> class_name() override
    {
        auto value = m_element->attribute("class");
        if (!value)
            return std::unexpected(value.error());
        return value->value_or("");
    }
    ComResult<PropertyValue> property_value(int property_id) override
    {
        if (property_id != uia::aria_role_property_id)
            return PropertyValue{};
        auto role = m_element->attribute("xml-roles");
        if (!role)
            return std::unexpected(role.error());
        return *role ? PropertyValue(**role) : PropertyValue{};
    }
    ComResult<Rect> bounding_rectangle() override
    {
        auto reply = m_element->call("org.a11y.atspi.Component", "GetExtents",
                                     g_variant_new("(u)", static_cast<guint32>(ATSPI_COORD_TYPE_SCREEN)), "((iiii))");
        if (!reply)
            return std::unexpected(reply.error());
        int x = 0, y = 0, width = 0, height = 0;
        g_variant_get(reply->get(), "((iiii))", &x, &y, &width, &height);
        return Rect{x, y, x + width, y + height};
    }
    // Text fields offer their value; other objects only when their text can be edited.
    ComResult<std::unique_ptr<UiaValuePattern>> value_pattern() override
    {
        auto const type = control_type();
        auto const text = m_element->has_interface(text_interface);
        auto const editable = m_element->has_interface("org.a11y.atspi.EditableText");
        if (!type || !text || !editable)
            return std::unexpected(ComError{hr::uia_e_element_not_available});
        bool const field = *text && (*type == uia::edit_control_type_id || *type == uia::combo_box_control_type_id);
        if (!field && !*editable)
            return std::unique_ptr<UiaValuePattern>();
        return std::make_unique<ValuePattern>(m_element);
    }
    ComResult<std::unique_ptr<UiaTextPattern>> text_pattern() override
    {
        auto const text = m_element->has_interface(text_interface);
        if (!text)
            return std::unexpected(text.error());
        if (!*text)
            return std::unique_ptr<UiaTextPattern>();
        return std::make_unique<TextPattern>(m_element);
    }

private:
    ComResult<bool> state(int which)
    {
        auto states = m_element->states();
        if (!states)
            return std::unexpected(states.error());
        return a11y::has(*states, which);
    }

    std::shared_ptr<Element> m_element;
};

// The object with the keyboard focus below `root`, asked of the application in one call.
std::optional<ObjectRef> focused_below(a11y::Bus& bus, ObjectRef const& root)
{
    GVariantBuilder states;
    g_variant_builder_init(&states, G_VARIANT_TYPE("ai"));
    g_variant_builder_add(&states, "i", 1 << ATSPI_STATE_FOCUSED);
    g_variant_builder_add(&states, "i", 0);
    GVariantBuilder roles;
    g_variant_builder_init(&roles, G_VARIANT_TYPE("ai"));
    for (int i = 0; i < 4; ++i)
        g_variant_builder_add(&roles, "i", 0);
    GVariant* rule = g_variant_new("(aiia{ss}iaiiasib)", &states, static_cast<gint32>(ATSPI_Collection_MATCH_ALL),
                                   nullptr, static_cast<gint32>(ATSPI_Collection_MATCH_ALL), &roles,
                                   static_cast<gint32>(ATSPI_Collection_MATCH_ALL), nullptr,
                                   static_cast<gint32>(ATSPI_Collection_MATCH_ALL), FALSE);
    auto reply = bus.call(root, "org.a11y.atspi.Collection", "GetMatches",
                          g_variant_new("(@(aiia{ss}iaiiasib)uib)", rule,
                                        static_cast<guint32>(ATSPI_Collection_SORT_ORDER_CANONICAL), 1, TRUE),
                          "(a(so))");
    if (!reply)
        return std::nullopt;
    Variant list(g_variant_get_child_value(reply->get(), 0));
    auto found = a11y::object_list(list.get());
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// The focus inside the application's active window; an application whose windows do not say
// which one is active is searched whole.
std::optional<ObjectRef> focused_in(a11y::Bus& bus, ObjectRef const& application)
{
    auto children = bus.call(application, accessible_interface, "GetChildren", nullptr, "(a(so))");
    if (!children)
        return std::nullopt;
    Variant list(g_variant_get_child_value(children->get(), 0));
    for (auto const& window : a11y::object_list(list.get())) {
        auto state = bus.call(window, accessible_interface, "GetState", nullptr, "(au)");
        if (state && a11y::has(a11y::state_set(state->get()), ATSPI_STATE_ACTIVE))
            return focused_below(bus, window);
    }
    return focused_below(bus, application);
}

class BusAutomation final : public Automation {
public:
    BusAutomation(std::function<std::shared_ptr<a11y::Bus>()> connect, os::WindowSystem& windows)
        : m_connect(std::move(connect)), m_windows(windows)
    {
    }

    ComResult<std::unique_ptr<UiaElement>> focused_element() override
    {
        m_bus = m_connect();
        if (!m_bus)
            return not_available<std::unique_ptr<UiaElement>>();
        auto const foreground = m_windows.foreground_window();
        auto const process = foreground == no_window ? 0 : m_windows.window_thread_process_id(foreground).process;
        if (process == 0)
            return not_available<std::unique_ptr<UiaElement>>();
        for (auto const& application : m_bus->applications()) {
            if (m_bus->process_of(application.name) != process)
                continue;
            auto focused = focused_in(*m_bus, application);
            if (focused)
                m_bus->note_focused(application.name, focused->path);
            else if (auto last = m_bus->last_focused(application.name))
                focused = ObjectRef{application.name, *last};  // the trigger key's grab holds the focus
            if (focused)
                return std::make_unique<UiaElementOnBus>(std::make_shared<Element>(m_bus, *focused));
        }
        return not_available<std::unique_ptr<UiaElement>>();
    }
    ComResult<std::unique_ptr<UiaElement>> element_from_handle(WindowHandle) override
    {
        return not_available<std::unique_ptr<UiaElement>>();
    }
    ComResult<std::unique_ptr<UiaTreeWalker>> control_view_walker() override
    {
        return not_available<std::unique_ptr<UiaTreeWalker>>();
    }

private:
    std::function<std::shared_ptr<a11y::Bus>()> m_connect;
    os::WindowSystem& m_windows;
    std::shared_ptr<a11y::Bus> m_bus;
};

}  // namespace

UiAutomation::UiAutomation(os::WindowSystem& windows) : m_windows(windows) {}

UiAutomation::~UiAutomation() = default;

HResult UiAutomation::co_initialize(Apartment apartment)
{
    if (com_thread.count > 0 && com_thread.apartment != apartment)
        return hr::rpc_e_changed_mode;
    com_thread.apartment = apartment;
    return com_thread.count++ == 0 ? hr::s_ok : hr::s_false;
}

void UiAutomation::co_uninitialize()
{
    if (com_thread.count > 0)
        --com_thread.count;
}

std::shared_ptr<a11y::Bus> UiAutomation::bus()
{
    std::lock_guard lock(m_mutex);
    if (!m_bus || m_bus->closed()) {
        m_bus = a11y::Bus::connect();
        // Where each application has its focus now: a field focused before the program started
        // and never left would otherwise be unknown while the trigger key is held.
        for (auto const& application : m_bus ? m_bus->applications() : std::vector<ObjectRef>{})
            if (auto focused = focused_in(*m_bus, application))
                m_bus->note_focused(application.name, focused->path);
    }
    if (!m_bus)
        m_note.note();
    return m_bus;
}

ComResult<std::unique_ptr<Automation>> UiAutomation::create_automation()
{
    if (com_thread.count == 0)
        return std::unexpected(ComError{hr::co_e_not_initialized});
    return std::make_unique<BusAutomation>([this] { return bus(); }, m_windows);
}

}  // namespace tovi::os::lnx
