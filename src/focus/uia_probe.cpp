#include "focus/uia_probe.h"

#include "base/utf8.h"
#include "focus/focus_threads.h"
#include "focus/known_apps.h"
#include "log/debug_log.h"
#include "platform/windows/foreground.h"

#include <array>
#include <fmt/format.h>

namespace tovi::focus {
namespace {

constexpr std::array<std::string_view, 7> browser_fragments = {"chrome", "msedge",  "firefox", "brave",
                                                               "opera",  "vivaldi", "browser"};
constexpr std::array<std::string_view, 5> shell_processes = {"startmenuexperiencehost", "searchhost", "searchapp",
                                                             "searchui", "shellexperiencehost"};
constexpr std::array<std::string_view, 2> chromium_classes = {"Chrome_WidgetWin", "Chrome_RenderWidgetHostHWND"};
constexpr std::array<std::string_view, 2> document_titles = {"腾讯文档", "tencent docs"};
constexpr std::array<std::string_view, 3> explorer_shell_classes = {"Progman", "WorkerW", "Shell_TrayWnd"};
constexpr std::uint32_t address_bar_depth = 12;

template <std::size_t N>
bool equals_any(std::string_view text, std::array<std::string_view, N> const& names)
{
    for (auto const name : names)
        if (text == name)
            return true;
    return false;
}

bool supports_text_pattern(os::UiaElement& element)
{
    auto pattern = element.text_pattern();
    return pattern && *pattern;
}

// The value pattern's read-only flag: none when the pattern is missing or the flag cannot be read.
std::optional<bool> value_pattern_read_only(os::UiaElement& element)
{
    auto pattern = element.value_pattern();
    if (!pattern || !*pattern)
        return std::nullopt;
    auto read_only = (*pattern)->is_read_only();
    return read_only ? std::optional<bool>(*read_only) : std::nullopt;
}

// The selected ranges' texts joined by line feeds; none when there is nothing.
std::optional<std::string> selected_text(os::UiaElement& element)
{
    auto pattern = element.text_pattern();
    if (!pattern || !*pattern)
        return std::nullopt;
    auto ranges = (*pattern)->selection();
    if (!ranges)
        return std::nullopt;
    std::string joined;
    bool first = true;
    for (auto& range : *ranges) {
        auto text = range->text(-1);
        if (!text || text->empty())
            continue;
        if (!first)
            joined += '\n';
        joined += *text;
        first = false;
    }
    return joined.empty() ? std::nullopt : std::optional<std::string>(std::move(joined));
}

// The lower-cased process name, read once when a rule first needs it.
class ForegroundApp {
public:
    explicit ForegroundApp(os::WindowSystem& windows) : m_windows(windows) {}
    std::string const& name()
    {
        if (!m_name)
            m_name = platform::lower_ascii(platform::get_foreground_process_name(m_windows));
        return *m_name;
    }

private:
    os::WindowSystem& m_windows;
    std::optional<std::string> m_name;
};

Editability focusable_editability(os::UiaElement& element, int control_type, ForegroundApp& app,
                                  os::WindowSystem& windows, bool& has_value_pattern)
{
    debug_log(fmt::format("[Selection] UIA editability: ControlType={}", control_type));
    if (auto const read_only = value_pattern_read_only(element)) {
        has_value_pattern = true;
        debug_log(fmt::format("[Selection] UIA ValuePattern: IsReadOnly={}", *read_only));
        if (!*read_only)
            return Editability::Confirmed;
        if (control_type != os::uia::document_control_type_id)
            return Editability::NonEditable;
        if (is_known_electron_app(app.name()) || is_known_app(app.name())) {
            debug_log(fmt::format("[Selection] UIA: Document + IsReadOnly=true + known app '{}', treating as Assumed",
                                  app.name()));
            return Editability::Assumed;
        }
        debug_log(fmt::format(
            "[Selection] UIA: Document + IsReadOnly=true but app '{}' not whitelisted, treating as NonEditable",
            app.name()));
        return Editability::NonEditable;
    }
    switch (control_type) {
    case os::uia::combo_box_control_type_id:
        debug_log("[Selection] UIA: ComboBox ControlType without ValuePattern -> Confirmed");
        return Editability::Confirmed;
    case os::uia::document_control_type_id:
        debug_log("[Selection] UIA: Document ControlType without ValuePattern -> Confirmed");
        return Editability::Confirmed;
    case os::uia::edit_control_type_id:
        debug_log("[Selection] UIA: Edit ControlType without ValuePattern -> Confirmed");
        return Editability::Confirmed;
    default: break;
    }
    if (contains_any(app.name(), shell_processes)) {
        debug_log(fmt::format("[Selection] UIA: Shell surface '{}' -> NonEditable", app.name()));
        return Editability::NonEditable;
    }
    if (app.name().find("explorer") != std::string::npos) {
        auto const window_class = platform::get_foreground_window_class(windows);
        if (equals_any(window_class, explorer_shell_classes)) {
            debug_log(fmt::format("[Selection] UIA: Explorer shell surface (class={}) -> NonEditable", window_class));
            return Editability::NonEditable;
        }
    }
    if (supports_text_pattern(element))
        debug_log(fmt::format("[Selection] UIA: ControlType {} has TextPattern -> Assumed editable", control_type));
    else
        debug_log(fmt::format("[Selection] UIA: ControlType {} without ValuePattern or TextPattern -> Assumed",
                              control_type));
    return Editability::Assumed;
}

// Any failure on the way skips the rule.
bool browser_shows_docs_address(os::Automation& automation, os::WindowSystem& windows)
{
    auto const window = windows.foreground_window();
    if (window == os::no_window)
        return false;
    auto root = automation.element_from_handle(window);
    auto walker = automation.control_view_walker();
    if (!root || !*root || !walker || !*walker)
        return false;
    auto const address = find_browser_url(**walker, **root, address_bar_depth);
    if (!address)
        return false;
    debug_log(fmt::format("[Selection] UIA: browser address bar read ({} chars)", utf8::count(*address)));
    return address->find(tencent_docs_host) != std::string::npos;
}

Editability unfocusable_editability(os::UiaElement& element, int control_type, ForegroundApp& app,
                                    os::Automation& automation, os::WindowSystem& windows)
{
    if (control_type == os::uia::document_control_type_id || control_type == os::uia::pane_control_type_id) {
        auto class_name = element.class_name().value_or("");
        if (contains_any(class_name, chromium_classes)) {
            debug_log(fmt::format("[Selection] UIA: Electron/Chromium app (class={}, control={}) -> Assumed",
                                  class_name, control_type));
            return Editability::Assumed;
        }
        if (is_known_electron_app(app.name())) {
            debug_log(fmt::format("[Selection] UIA: Known Electron app (process={}) + {} control -> Assumed",
                                  app.name(), control_type));
            return Editability::Assumed;
        }
        debug_log(fmt::format("[Selection] UIA: Document/Pane control, class_name={} (not Chromium or known Electron "
                              "app)",
                              class_name));
    }
    bool const is_browser = contains_any(app.name(), browser_fragments);
    auto const title = platform::get_foreground_window_title(windows);
    debug_log(fmt::format("[Selection] UIA: not-focusable check: is_browser={}, title='{}'", is_browser, title));
    if (is_browser) {
        if (supports_text_pattern(element)) {
            debug_log("[Selection] UIA: browser + has TextPattern -> Assumed (container not keyboard-focusable)");
            return Editability::Assumed;
        }
        if (browser_shows_docs_address(automation, windows)) {
            debug_log("[Selection] UIA: browser + whitelisted URL -> Assumed");
            return Editability::Assumed;
        }
        // Only ASCII letters change case; the Chinese title has none.
        if (contains_any(platform::lower_ascii(title), document_titles)) {
            debug_log("[Selection] UIA: browser + whitelisted title -> Assumed");
            return Editability::Assumed;
        }
    }
    if (is_chat_app(app.name())) {
        debug_log(fmt::format("[Selection] UIA: not-keyboard-focusable but DirectUI app '{}' -> Assumed", app.name()));
        return Editability::Assumed;
    }
    debug_log("[Selection] UIA editability: element is not keyboard-focusable");
    return Editability::NonEditable;
}

}  // namespace

std::expected<SelectionInfo, Error> probe_uia_selection(os::Services& services)
{
    auto automation = services.ui_automation().create_automation();
    if (!automation)
        return std::unexpected(Error(fmt::format("CoCreateInstance CUIAutomation: {}", automation.error().text())));
    auto focused = (*automation)->focused_element();
    if (!focused || !*focused)
        return std::unexpected(
            Error(fmt::format("GetFocusedElement: {}", focused ? os::ComError{}.text() : focused.error().text())));
    auto& element = **focused;
    auto& windows = services.windows();
    ForegroundApp app(windows);

    SelectionInfo info;
    info.control_type = element.control_type().value_or(0);
    if (!element.is_enabled().value_or(true)) {
        debug_log("[Selection] UIA editability: element is disabled");
        info.editability = Editability::NonEditable;
    } else if (element.is_keyboard_focusable().value_or(true)) {
        info.editability = focusable_editability(element, info.control_type, app, windows, info.has_value_pattern);
    } else {
        info.editability = unfocusable_editability(element, info.control_type, app, **automation, windows);
    }
    info.has_text_pattern = supports_text_pattern(element);
    info.selected_text = selected_text(element);
    return info;
}

std::optional<std::string> find_browser_url(os::UiaTreeWalker& walker, os::UiaElement& element,
                                            std::uint32_t depth_limit)
{
    if (depth_limit == 0)
        return std::nullopt;
    if (element.class_name().value_or("") == "OmniboxViewViews") {
        if (auto pattern = element.value_pattern(); pattern && *pattern)
            if (auto value = (*pattern)->value())
                return *value;
    }
    auto child = walker.first_child(element);
    while (child && *child) {
        if (auto found = find_browser_url(walker, **child, depth_limit - 1))
            return found;
        child = walker.next_sibling(**child);
    }
    return std::nullopt;
}

void warmup_uia(os::Services& services, Clock& clock)
{
    auto const start = clock.steady_now();
    auto elapsed_ms = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.steady_now() - start).count();
    };
    auto& com = services.ui_automation();
    auto const initialised = com.co_initialize(os::Apartment::SingleThreaded);
    if (auto automation = com.create_automation(); !automation) {
        debug_log(fmt::format("[Selection] UIA warmup failed (non-fatal): {} ({}ms)", automation.error().text(),
                              elapsed_ms()));
    } else {
        (void)(*automation)->focused_element();
        debug_log(fmt::format("[Selection] UIA warmup completed in {}ms", elapsed_ms()));
    }
    if (os::succeeded(initialised))
        com.co_uninitialize();
}

void start_uia_warmup_thread(os::Services& services, Clock& clock)
{
    focus_threads().start([&services, &clock] { warmup_uia(services, clock); });
}

}  // namespace tovi::focus
