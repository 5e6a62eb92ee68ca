#pragma once
// A simulated application: one process with one top-level window, a text buffer with a selection,
// a UI Automation element tree, and a caret and a cursor. It reacts to the keys and messages that
// reach it the way a Windows edit control does: Ctrl+V and WM_PASTE insert the clipboard's text as it
// is at that moment, Ctrl+C and WM_COPY copy the selection after the application's copy delay, typed
// characters replace the selection. A console treats Ctrl+C as an interrupt.

#include "base/clock.h"
#include "os/keyboard_hook.h"
#include "os/sim/clipboard.h"
#include "os/ui_automation.h"
#include "os/win32.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tovi::sim {

// UI Automation calls, for faults: every one can fail, be slow or hang (sim::UiAutomation), and
// the element calls can also fail on one element only (UiaNode::failures).
enum class UiaCall {
    CoInitialize,
    CreateAutomation,
    FocusedElement,
    ElementFromHandle,
    ControlViewWalker,
    ControlType,
    IsEnabled,
    IsKeyboardFocusable,
    ClassName,
    PropertyValue,
    BoundingRectangle,
    ValuePattern,
    TextPattern,
    IsReadOnly,
    Value,
    Selection,
    RangeText,
    FirstChild,
    NextSibling,
};

struct UiaNode {
    enum class Pattern { Absent, Null, Present };  // Null: the request succeeds but yields no object

    int control_type = os::uia::edit_control_type_id;
    std::string class_name = {};
    bool enabled = true;
    bool keyboard_focusable = true;
    std::string aria_role = {};
    std::string aria_properties = {};
    std::optional<os::Rect> bounds = {};
    Pattern value_pattern = Pattern::Absent;
    bool read_only = false;
    std::optional<std::string> value = {};  // none: the application's text
    Pattern text_pattern = Pattern::Absent;
    std::optional<std::vector<std::string>> selection = {};  // the selected ranges; none: the application's
    std::map<UiaCall, os::HResult> failures = {};            // calls on this element that fail with that code
    bool focused = false;                                    // has the keyboard focus (the first marked node)
    std::vector<UiaNode> children = {};
};

// The keys an application pastes with (WM_PASTE aside); terminals differ.
enum class PasteChord { CtrlV, CtrlShiftV, ShiftInsert, None };

struct AppBlueprint {
    std::string image_path = R"(C:\Windows\System32\notepad.exe)";
    std::string window_class = "Notepad";
    std::string title = "Untitled - Notepad";
    os::Rect client{0, 0, 800, 600};
    bool takes_paste = true;
    PasteChord paste_chord = PasteChord::CtrlV;
    bool takes_copy = true;
    bool takes_typing = true;
    bool console = false;
    std::chrono::milliseconds copy_delay{0};
    bool elevated = false;  // runs with higher rights: injected input and posted messages are blocked
    std::string text = {};
    std::size_t selection_start = 0;  // characters
    std::size_t selection_end = 0;
    std::optional<os::Rect> caret = {};  // the caret its GUI thread shows, if any
    bool gui_thread_info_fails = false;
    bool image_unreadable = false;          // its process cannot be opened to read the image name
    std::uint32_t cursor = os::idc::ibeam;  // the system cursor shown over it
    UiaNode uia = {};                       // the window's element, root of its tree
};

// A writable edit control with a caret; its value and text patterns follow the buffer.
AppBlueprint edit_box(std::string text = "", std::size_t selection_start = 0, std::size_t selection_end = 0);
// Takes no paste, copy or typing; its element is a focusable pane without patterns.
AppBlueprint deaf_app();
// A console window: Ctrl+C interrupts, Ctrl+V pastes, text typed goes to its line.
AppBlueprint console_app();
// A terminal emulator of that window class: Ctrl+C interrupts, `chord` pastes; Ctrl+V otherwise
// goes to the program in it as a character, like any other key.
AppBlueprint terminal_app(std::string window_class, PasteChord chord);

// What reached an application: a key message (code = virtual key), WM_CHAR (code = character), or
// another message (code = wParam).
struct Received {
    std::uint32_t message = 0;
    std::uint32_t code = 0;
    bool injected = false;
    std::uintptr_t extra_info = 0;
    friend bool operator==(Received const&, Received const&) = default;
};

struct Modifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
    bool win = false;  // either Windows key: the shell takes the chord, the application gets no command
};

class App {
public:
    App(AppBlueprint blueprint, os::WindowHandle window, os::ProcessId process, os::ThreadId thread,
        Clipboard& clipboard, tovi::Clock& clock);

    os::WindowHandle window() const { return m_window; }
    os::ProcessId process() const { return m_process; }
    os::ThreadId thread() const { return m_thread; }
    std::string name() const;  // the image's file name

    std::string text() const;
    std::string selected_text() const;
    void set_text(std::string text, std::size_t selection_start, std::size_t selection_end);
    void select(std::size_t start, std::size_t end);
    std::vector<Received> received() const;
    std::vector<std::string> pasted() const;  // the text each paste inserted, in order
    int interrupts() const;
    int menu_activations() const;
    AppBlueprint blueprint() const;
    void update(std::function<void(AppBlueprint&)> const& change);

    // The desktop delivers input here, on the thread that injected or posted it.
    void receive_key(std::uint32_t message, std::uint32_t vk, bool injected, std::uintptr_t extra_info,
                     Modifiers modifiers);
    void receive_char(char32_t character, bool injected, std::uintptr_t extra_info);
    void receive_message(std::uint32_t message, std::uintptr_t wparam);
    void activate_menu();

private:
    void paste_locked();
    void copy_locked();
    void insert_locked(std::u32string const& text);

    AppBlueprint m_blueprint;
    os::WindowHandle const m_window;
    os::ProcessId const m_process;
    os::ThreadId const m_thread;
    Clipboard& m_clipboard;
    tovi::Clock& m_clock;
    mutable std::mutex m_mutex;
    std::u32string m_text;
    std::vector<Received> m_received;
    std::vector<std::string> m_pasted;
    int m_interrupts = 0;
    int m_menu_activations = 0;
};

}  // namespace tovi::sim
