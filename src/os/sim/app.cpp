#include "os/sim/app.h"

#include "os/sim/text.h"

#include <algorithm>

namespace tovi::sim {
namespace {

std::optional<char32_t> typed_character(std::uint32_t vk, Modifiers modifiers)
{
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char32_t>(modifiers.shift ? vk : vk - 'A' + 'a');
    if ((vk >= '0' && vk <= '9') || vk == os::vk::space)
        return static_cast<char32_t>(vk);
    if (vk == os::vk::enter)
        return U'\n';
    return std::nullopt;
}

// ASCII lower case: the program "XTerm" windows belong to is /usr/bin/xterm.
std::string lower_case(std::string const& window_class)
{
    std::string name;
    for (char c : window_class)
        name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return name;
}

}  // namespace

AppBlueprint edit_box(std::string text, std::size_t selection_start, std::size_t selection_end)
{
    AppBlueprint blueprint;
    blueprint.text = std::move(text);
    blueprint.selection_start = selection_start;
    blueprint.selection_end = selection_end;
    blueprint.caret = os::Rect{10, 10, 11, 26};
    blueprint.uia = UiaNode{.control_type = os::uia::window_control_type_id,
                            .class_name = "Notepad",
                            .keyboard_focusable = false,
                            .bounds = os::Rect{0, 0, 800, 600},
                            .children = {UiaNode{.control_type = os::uia::edit_control_type_id,
                                                 .class_name = "Edit",
                                                 .bounds = os::Rect{0, 0, 800, 600},
                                                 .value_pattern = UiaNode::Pattern::Present,
                                                 .text_pattern = UiaNode::Pattern::Present,
                                                 .focused = true}}};
    return blueprint;
}

AppBlueprint deaf_app()
{
    AppBlueprint blueprint;
    blueprint.image_path = R"(C:\Program Files\Viewer\viewer.exe)";
    blueprint.window_class = "ViewerFrame";
    blueprint.title = "Viewer";
    blueprint.takes_paste = blueprint.takes_copy = blueprint.takes_typing = false;
    blueprint.cursor = os::idc::arrow;
    blueprint.uia =
        UiaNode{.control_type = os::uia::pane_control_type_id, .class_name = "ViewerFrame", .focused = true};
    return blueprint;
}

AppBlueprint console_app()
{
    AppBlueprint blueprint;
    blueprint.image_path = R"(C:\Windows\System32\conhost.exe)";
    blueprint.window_class = "ConsoleWindowClass";
    blueprint.title = "Command Prompt";
    blueprint.console = true;
    blueprint.caret = os::Rect{0, 0, 8, 16};
    blueprint.uia = UiaNode{.control_type = os::uia::document_control_type_id,
                            .class_name = "ConsoleWindowClass",
                            .text_pattern = UiaNode::Pattern::Present,
                            .focused = true};
    return blueprint;
}

AppBlueprint terminal_app(std::string window_class, PasteChord chord)
{
    auto blueprint = console_app();
    blueprint.image_path = "/usr/bin/" + lower_case(window_class);
    blueprint.uia.class_name = window_class;
    blueprint.window_class = std::move(window_class);
    blueprint.title = "user@host: ~";
    blueprint.paste_chord = chord;
    return blueprint;
}

App::App(AppBlueprint blueprint, os::WindowHandle window, os::ProcessId process, os::ThreadId thread,
         Clipboard& clipboard, tovi::Clock& clock)
    : m_blueprint(std::move(blueprint)), m_window(window), m_process(process), m_thread(thread), m_clipboard(clipboard),
      m_clock(clock), m_text(to_u32(m_blueprint.text))
{
    m_blueprint.selection_end = std::min(m_blueprint.selection_end, m_text.size());
    m_blueprint.selection_start = std::min(m_blueprint.selection_start, m_blueprint.selection_end);
}

std::string App::name() const
{
    auto const& path = m_blueprint.image_path;
    auto const slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string App::text() const
{
    std::lock_guard lock(m_mutex);
    return to_utf8(m_text);
}

std::string App::selected_text() const
{
    std::lock_guard lock(m_mutex);
    return to_utf8(std::u32string_view(m_text).substr(m_blueprint.selection_start,
                                                      m_blueprint.selection_end - m_blueprint.selection_start));
}

void App::set_text(std::string text, std::size_t selection_start, std::size_t selection_end)
{
    std::lock_guard lock(m_mutex);
    m_text = to_u32(text);
    m_blueprint.selection_end = std::min(selection_end, m_text.size());
    m_blueprint.selection_start = std::min(selection_start, m_blueprint.selection_end);
}

void App::select(std::size_t start, std::size_t end)
{
    std::lock_guard lock(m_mutex);
    m_blueprint.selection_end = std::min(end, m_text.size());
    m_blueprint.selection_start = std::min(start, m_blueprint.selection_end);
}

std::vector<Received> App::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> App::pasted() const
{
    std::lock_guard lock(m_mutex);
    return m_pasted;
}

int App::interrupts() const
{
    std::lock_guard lock(m_mutex);
    return m_interrupts;
}

int App::menu_activations() const
{
    std::lock_guard lock(m_mutex);
    return m_menu_activations;
}

AppBlueprint App::blueprint() const
{
    std::lock_guard lock(m_mutex);
    AppBlueprint copy = m_blueprint;
    copy.text = to_utf8(m_text);
    return copy;
}

void App::update(std::function<void(AppBlueprint&)> const& change)
{
    std::lock_guard lock(m_mutex);
    change(m_blueprint);
}

void App::receive_key(std::uint32_t message, std::uint32_t vk, bool injected, std::uintptr_t extra_info,
                      Modifiers modifiers)
{
    std::lock_guard lock(m_mutex);
    m_received.push_back(Received{.message = message, .code = vk, .injected = injected, .extra_info = extra_info});
    if (!os::is_key_down(message))
        return;
    if (modifiers.win)
        return;
    auto const chord = m_blueprint.paste_chord;
    if (vk == os::vk::insert && modifiers.shift && !modifiers.control && !modifiers.alt) {
        if (chord == PasteChord::ShiftInsert && m_blueprint.takes_paste)
            paste_locked();
        return;
    }
    if (modifiers.control && !modifiers.alt) {
        // Elsewhere Ctrl+Shift+V is another command (paste without formatting, a clipboard history, ...).
        auto const pastes = modifiers.shift ? PasteChord::CtrlShiftV : PasteChord::CtrlV;
        if (vk == os::vk::key_v && m_blueprint.takes_paste && chord == pastes)
            paste_locked();
        else if (vk == os::vk::key_c && m_blueprint.console)
            ++m_interrupts;
        else if (vk == os::vk::key_c && m_blueprint.takes_copy)
            copy_locked();
        return;
    }
    if (modifiers.alt || !m_blueprint.takes_typing)
        return;
    if (vk == os::vk::back) {
        if (m_blueprint.selection_start == m_blueprint.selection_end && m_blueprint.selection_start > 0)
            --m_blueprint.selection_start;
        insert_locked({});
    } else if (auto character = typed_character(vk, modifiers)) {
        insert_locked(std::u32string(1, *character));
    }
}

void App::receive_char(char32_t character, bool injected, std::uintptr_t extra_info)
{
    std::lock_guard lock(m_mutex);
    m_received.push_back(Received{.message = os::wm::character,
                                  .code = static_cast<std::uint32_t>(character),
                                  .injected = injected,
                                  .extra_info = extra_info});
    if (m_blueprint.takes_typing)
        insert_locked(std::u32string(1, character));
}

void App::receive_message(std::uint32_t message, std::uintptr_t wparam)
{
    std::lock_guard lock(m_mutex);
    m_received.push_back(Received{.message = message, .code = static_cast<std::uint32_t>(wparam)});
    if (message == os::wm::paste && m_blueprint.takes_paste)
        paste_locked();
    else if (message == os::wm::copy && m_blueprint.takes_copy)
        copy_locked();
}

void App::activate_menu()
{
    std::lock_guard lock(m_mutex);
    ++m_menu_activations;
}

// The clipboard is read now, when the paste arrives, not when the sender wrote it.
void App::paste_locked()
{
    auto text = m_clipboard.read_text_as_application();
    if (!text)
        return;
    m_pasted.push_back(*text);
    insert_locked(to_u32(*text));
}

void App::copy_locked()
{
    if (m_blueprint.selection_start == m_blueprint.selection_end)
        return;  // an edit control copies nothing when nothing is selected
    auto selected = to_utf8(std::u32string_view(m_text).substr(
        m_blueprint.selection_start, m_blueprint.selection_end - m_blueprint.selection_start));
    m_clipboard.write_as(name(), ClipboardContent{.text = std::move(selected), .image = {}, .other = {}},
                         m_clock.steady_now() + m_blueprint.copy_delay);
}

void App::insert_locked(std::u32string const& text)
{
    m_text.replace(m_blueprint.selection_start, m_blueprint.selection_end - m_blueprint.selection_start, text);
    m_blueprint.selection_start += text.size();
    m_blueprint.selection_end = m_blueprint.selection_start;
}

}  // namespace tovi::sim
