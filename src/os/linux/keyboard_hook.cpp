#include "os/linux/keyboard_hook.h"

#include "os/linux/key_mapping.h"
#include "os/linux/x_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <set>

namespace tovi::os::lnx {

// The loop's X side: raw key events, the grabs, and the press a grab holds frozen.
class KeyboardHook::Session {
public:
    Session(KeyboardHook& hook, XConnection x) : m_hook(hook), m_x(std::move(x)) {}

    bool start()
    {
        int event = 0, error = 0, major = 2, minor = 2;
        if (!XQueryExtension(m_x.get(), "XInputExtension", &m_xi_opcode, &event, &error) ||
            XIQueryVersion(m_x.get(), &major, &minor) != Success || major * 100 + minor < 202)
            return false;
        std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
        XISetMask(bits.data(), XI_RawKeyPress);
        XISetMask(bits.data(), XI_RawKeyRelease);
        XIEventMask mask{
            .deviceid = XIAllMasterDevices, .mask_len = static_cast<int>(bits.size()), .mask = bits.data()};
        XISelectEvents(m_x.get(), root(), &mask, 1);
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(m_x.get(), XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            if (devices[i].use == XISlaveKeyboard && std::strstr(devices[i].name, "XTEST") != nullptr)
                m_xtest_devices.insert(devices[i].deviceid);
            if (devices[i].use == XIMasterKeyboard)
                m_keyboards.push_back(devices[i].deviceid);
        }
        XIFreeDeviceInfo(devices);
        XSync(m_x.get(), False);
        return true;
    }

    ~Session()
    {
        ungrab_all();
        XSync(m_x.get(), False);
    }

    int fd() const { return ConnectionNumber(m_x.get()); }
    bool holds_press() const { return m_held.has_value(); }

    void grab(std::vector<std::uint32_t> const& vks)
    {
        ungrab_all();
        int first = 0, last = 0;
        XDisplayKeycodes(m_x.get(), &first, &last);
        for (int keycode = first; keycode <= last; ++keycode) {
            auto const vk = vk_for_keysym(XkbKeycodeToKeysym(m_x.get(), static_cast<KeyCode>(keycode), 0, 0));
            if (vk == 0 || std::ranges::find(vks, vk) == vks.end())
                continue;
            std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
            XISetMask(bits.data(), XI_KeyPress);
            XISetMask(bits.data(), XI_KeyRelease);
            XIEventMask mask{
                .deviceid = XIAllMasterDevices, .mask_len = static_cast<int>(bits.size()), .mask = bits.data()};
            // Each master keyboard by its id: the server does not replay a press held by a grab
            // made for all master devices at once. Any modifier: every lock state included.
            XIGrabModifiers any{.modifiers = static_cast<int>(XIAnyModifier), .status = 0};
            for (int const keyboard : m_keyboards)
                XIGrabKeycode(m_x.get(), keyboard, keycode, root(), XIGrabModeSync, XIGrabModeAsync, False, &mask, 1,
                              &any);
            m_grabbed.insert(static_cast<KeyCode>(keycode));
        }
        XSync(m_x.get(), False);
    }

    void process_pending()
    {
        while (XPending(m_x.get()) > 0) {
            XEvent event;
            XNextEvent(m_x.get(), &event);
            if (event.type != GenericEvent || event.xcookie.extension != m_xi_opcode ||
                !XGetEventData(m_x.get(), &event.xcookie))
                continue;
            auto const type = event.xcookie.evtype;
            if (type == XI_RawKeyPress || type == XI_RawKeyRelease)
                on_raw(type, *static_cast<XIRawEvent const*>(event.xcookie.data));
            else if (type == XI_KeyPress || type == XI_KeyRelease)
                on_grabbed(type, *static_cast<XIDeviceEvent const*>(event.xcookie.data));
            XFreeEventData(m_x.get(), &event.xcookie);
        }
    }

    // A held press whose grab never fired (another client holds the key) is only seen.
    void release_held()
    {
        if (m_held)
            m_hook.call_procedure(*std::exchange(m_held, std::nullopt));
    }

private:
    ::Window root() const { return DefaultRootWindow(m_x.get()); }

    void ungrab_all()
    {
        XIGrabModifiers any{.modifiers = static_cast<int>(XIAnyModifier), .status = 0};
        for (auto const keycode : m_grabbed) {
            for (int const keyboard : m_keyboards)
                XIUngrabKeycode(m_x.get(), keyboard, keycode, root(), 1, &any);
        }
        m_grabbed.clear();
    }

    void on_raw(int type, XIRawEvent const& raw)
    {
        release_held();
        auto const keycode = static_cast<KeyCode>(raw.detail);
        auto const event = key_event(keycode, type == XI_RawKeyPress, m_xtest_devices.contains(raw.sourceid),
                                     static_cast<std::uint32_t>(raw.time));
        if (is_key_down(event.message) && m_grabbed.contains(keycode)) {
            // The grab's own press follows at once and holds the keyboard until the verdict.
            m_held = event;
            m_held_keycode = keycode;
            return;
        }
        m_hook.call_procedure(event);
    }

    // Key events our own grab delivers. The press that activated the grab was heard raw and waits
    // for its verdict here. While the grab is active the server sends this client no raw events, so
    // any other key that comes through the grab is the procedure's to see.
    void on_grabbed(int type, XIDeviceEvent const& grabbed)
    {
        auto const keycode = static_cast<KeyCode>(grabbed.detail);
        if (type == XI_KeyPress && m_held && m_held_keycode == keycode) {
            bool const swallow = m_hook.call_procedure(*std::exchange(m_held, std::nullopt)) == HookVerdict::Swallow;
            // A swallowed press keeps the grab until its release. Ending it sooner (XIUngrabDevice)
            // would let the keys that follow reach the focused window, but the server then loses
            // the next replayed press.
            XIAllowEvents(m_x.get(), grabbed.deviceid, swallow ? XIAsyncDevice : XIReplayDevice, CurrentTime);
            XFlush(m_x.get());
            return;
        }
        release_held();
        m_hook.call_procedure(key_event(keycode, type == XI_KeyPress, m_xtest_devices.contains(grabbed.sourceid),
                                        static_cast<std::uint32_t>(grabbed.time)));
    }

    KeyEvent key_event(KeyCode keycode, bool down, bool injected, std::uint32_t time)
    {
        auto const vk = vk_for_keysym(XkbKeycodeToKeysym(m_x.get(), keycode, 0, 0));
        auto const scan = scan_for_keycode(keycode);
        bool const alt_before = m_down[vk::left_menu] || m_down[vk::right_menu];
        if (vk < m_down.size())
            m_down[vk] = down;
        bool const alt = down ? (m_down[vk::left_menu] || m_down[vk::right_menu]) : alt_before;
        bool const control = m_down[vk::left_control] || m_down[vk::right_control];
        bool const system = (alt && !control) || vk == vk::f10;
        KeyEvent event{.vk_code = vk, .scan_code = scan.code, .time = time};
        event.message = down ? (system ? wm::sys_key_down : wm::key_down) : (system ? wm::sys_key_up : wm::key_up);
        event.flags = (scan.extended ? llkhf::extended : 0) | (alt ? llkhf::alt_down : 0) | (down ? 0 : llkhf::up);
        if (injected) {
            event.flags |= llkhf::injected;
            event.extra_info = m_hook.m_injected.take(keycode, down).value_or(0);
        }
        return event;
    }

    KeyboardHook& m_hook;
    XConnection m_x;
    int m_xi_opcode = 0;
    std::set<int> m_xtest_devices;
    std::vector<int> m_keyboards;  // master keyboards
    std::set<KeyCode> m_grabbed;
    std::optional<KeyEvent> m_held;
    KeyCode m_held_keycode = 0;
    std::array<bool, 256> m_down{};
};

KeyboardHook::KeyboardHook(InjectedKeys& injected) : m_injected(injected)
{
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        m_wake[0] = m_wake[1] = -1;
}

KeyboardHook::~KeyboardHook()
{
    for (int const fd : m_wake) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::expected<HookHandle, tovi::Error> KeyboardHook::install(HookProcedure procedure)
{
    auto const thread = current_thread_id();
    std::lock_guard lock(m_mutex);
    m_quit.try_emplace(thread, false);
    m_procedure = std::move(procedure);
    m_hook = HookHandle{1};
    return m_hook;
}

bool KeyboardHook::uninstall(HookHandle hook)
{
    std::lock_guard lock(m_mutex);
    if (hook == HookHandle{} || hook != m_hook)
        return false;
    m_hook = HookHandle{};
    m_procedure = nullptr;
    return true;
}

ThreadId KeyboardHook::current_thread_id() { return static_cast<ThreadId>(::gettid()); }

HookVerdict KeyboardHook::call_procedure(KeyEvent const& event)
{
    HookProcedure procedure;
    {
        std::lock_guard lock(m_mutex);
        procedure = m_procedure;
    }
    return procedure ? procedure(event) : HookVerdict::Pass;
}

void KeyboardHook::run_message_loop()
{
    auto const thread = current_thread_id();
    {
        std::lock_guard lock(m_mutex);
        m_quit.try_emplace(thread, false);
    }
    std::optional<Session> session;
    if (auto x = open_x_connection()) {
        session.emplace(*this, std::move(x));
        if (!session->start())
            session.reset();
    }
    if (!session)
        m_note.note();
    std::uint64_t grabbed_version = ~std::uint64_t{0};
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (std::exchange(m_quit[thread], false))
                break;
            if (grabbed_version != m_swallowable_version) {
                grabbed_version = m_swallowable_version;
                if (session)
                    session->grab(m_swallowable);
            }
        }
        if (session)
            session->process_pending();
        pollfd waits[2] = {{.fd = m_wake[0], .events = POLLIN}, {.fd = session ? session->fd() : -1, .events = POLLIN}};
        // A held press waits for its grab only briefly: if the grab does not fire, nothing else will.
        int const ready = ::poll(waits, 2, session && session->holds_press() ? 20 : -1);
        if (ready == 0 && session)
            session->release_held();
        char drain[64];
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }
}

void KeyboardHook::wake()
{
    char const byte = 1;
    [[maybe_unused]] auto const written = ::write(m_wake[1], &byte, 1);
}

std::expected<void, tovi::Error> KeyboardHook::post_quit(ThreadId thread)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = m_quit.find(thread);
        if (found == m_quit.end())
            return std::unexpected(tovi::Error("Invalid thread identifier. (os error 1444)"));
        found->second = true;
    }
    wake();
    return {};
}

void KeyboardHook::set_swallowable_keys(std::vector<std::uint32_t> vks)
{
    {
        std::lock_guard lock(m_mutex);
        m_swallowable = std::move(vks);
        ++m_swallowable_version;
    }
    wake();
}

}  // namespace tovi::os::lnx
