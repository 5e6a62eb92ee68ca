#include "focus/selection_reader.h"

#include "base/utf8.h"
#include "focus/known_apps.h"
#include "focus/uia_probe.h"
#include "log/debug_log.h"
#include "platform/windows/copy_selection.h"
#include "platform/windows/foreground.h"
#include "platform/windows/terminals.h"

#include <array>
#include <fmt/format.h>

namespace tovi::focus {
namespace {

// Document editors whose text pattern reports no selection even when there is one.
constexpr std::array<std::string_view, 3> electron_doc_editors = {"dingtalk", "tencentdocs", "notion"};

std::size_t chars_of(std::optional<std::string> const& text) { return text ? utf8::count(*text) : 0; }

// COM lives only for the UI Automation query: the Ctrl+C probe runs after it is released.
std::expected<SelectionInfo, Error> probe_with_com(os::Services& services)
{
    auto& com = services.ui_automation();
    auto const initialised = com.co_initialize(os::Apartment::SingleThreaded);
    auto probed = probe_uia_selection(services);
    if (os::succeeded(initialised))
        com.co_uninitialize();
    return probed;
}

std::optional<std::string> copy_selection(os::Services& services, Clock& clock)
{
    debug_log("[Selection] Attempting clipboard Ctrl+C fallback...");
    auto copied = platform::copy_selection_via_clipboard(services, clock);
    if (copied)
        debug_log(fmt::format("[Selection] Clipboard fallback found selection: {} chars", utf8::count(*copied)));
    return copied;
}

// NOTE: a terminal that takes no paste from the keyboard (xterm) would get keys that do something
// else; its answer goes to the result window instead.
SelectionInfo with_terminal_rule(os::WindowSystem& windows, SelectionInfo info)
{
    if (info.editability == Editability::NonEditable ||
        platform::terminal_of(windows, windows.foreground_window()) != platform::PasteKeys::None)
        return info;
    debug_log("[Selection] Terminal takes no paste from the keyboard -> NonEditable (result window)");
    info.editability = Editability::NonEditable;
    return info;
}

SelectionInfo read_selection_info(os::Services& services, Clock& clock)
{
    auto probed = probe_with_com(services);
    if (!probed) {
        debug_log(
            fmt::format("[Selection] UIA probe failed ({}), falling back to clipboard only", probed.error().text()));
        return SelectionInfo{.selected_text = copy_selection(services, clock), .editability = Editability::Assumed};
    }
    SelectionInfo info = std::move(*probed);
    debug_log(fmt::format("[Selection] UIA probe: selected={} chars, editability={}, has_text_pattern={}, "
                          "has_value_pattern={}, control_type={}",
                          chars_of(info.selected_text), editability_name(info.editability), info.has_text_pattern,
                          info.has_value_pattern, info.control_type));

    auto const app = platform::lower_ascii(platform::get_foreground_process_name(services.windows()));
    if (info.editability == Editability::Assumed) {
        bool const known = is_known_app(app);
        debug_log(fmt::format("[Selection] Whitelist check: app_name='{}', is_known={}", app, known));
        if (known) {
            debug_log(fmt::format("[Selection] Promoting editability to Confirmed for app: {}", app));
            info.editability = Editability::Confirmed;
        } else if (app == "yuanbao.exe" && info.has_text_pattern) {
            debug_log("[Selection] Promoting editability to Confirmed for yuanbao (has_text_pattern=true)");
            info.editability = Editability::Confirmed;
        }
    }

    if (info.selected_text) {
        if (info.editability == Editability::NonEditable && app.find("notion") != std::string::npos) {
            debug_log("[Selection] Notion: upgrading NonEditable to Confirmed (UIA text node selected)");
            info.editability = Editability::Confirmed;
        }
        return info;
    }

    bool const is_electron_doc_editor = contains_any(app, electron_doc_editors);
    bool const chat_app = is_chat_app(app);
    bool const is_terminal =
        (info.control_type == os::uia::pane_control_type_id || info.control_type == os::uia::text_control_type_id) &&
        !chat_app && !is_electron_doc_editor;
    bool const editable = info.editability != Editability::NonEditable;
    bool const should_fallback =
        editable && !is_terminal && (!info.has_text_pattern || !info.has_value_pattern || is_electron_doc_editor);
    debug_log(fmt::format("[Selection] Fallback decision: should_fallback={}, editable={}, is_terminal={}, "
                          "has_text_pattern={}, has_value_pattern={}, is_electron_doc_editor={}",
                          should_fallback, editable, is_terminal, info.has_text_pattern, info.has_value_pattern,
                          is_electron_doc_editor));
    if (!should_fallback)
        return info;
    info.selected_text = copy_selection(services, clock);
    if (info.selected_text && chat_app && !info.has_value_pattern &&
        info.control_type != os::uia::pane_control_type_id) {
        debug_log("[Selection] QQ: clipboard has text + no ValuePattern -> demoting to NonEditable (popup)");
        info.editability = Editability::NonEditable;
    }
    return info;
}

}  // namespace

SelectionInfo get_selected_text_with_info(os::Services& services, Clock& clock)
{
    return with_terminal_rule(services.windows(), read_selection_info(services, clock));
}

std::string get_selected_text(os::Services& services, Clock& clock)
{
    debug_log("[Selection] Getting selected text...");
    auto info = get_selected_text_with_info(services, clock);
    if (!info.selected_text) {
        debug_log("[Selection] No text selected");
        return {};
    }
    debug_log(fmt::format("[Selection] Got {} characters", utf8::count(*info.selected_text)));
    return std::move(*info.selected_text);
}

}  // namespace tovi::focus
