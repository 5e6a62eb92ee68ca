#include "os/win32/clipboard.h"

#include "os/win32/dib.h"
#include "os/win32/system_error.h"
#include "os/win32/wide_text.h"

#include <windows.h>

#include <chrono>
#include <cstring>
#include <future>

namespace tovi::os::win32 {
namespace {

using namespace std::chrono_literals;

// Another program holds the clipboard open for a few milliseconds while it reads or writes.
constexpr int open_attempts = 20;
constexpr auto open_retry_pause = 10ms;

// What Windows answers for a format the clipboard does not hold.
constexpr char const* format_unavailable =
    "The clipboard contents were not available in the requested format or the clipboard is empty.";

constexpr char const* malformed_image = "The image does not fit its size";

constexpr wchar_t owner_class_name[] = L"ToviClipboardOwner";

// Formats that are handles to GDI objects or private data, not global memory: they cannot be kept
// as bytes. The bitmap and the metafile picture are what Windows synthesizes from CF_DIB and
// CF_ENHMETAFILE (kept through its own bytes); a program's private handles mean nothing once it
// has let go of them.
bool is_handle_format(UINT format)
{
    switch (format) {
    case CF_BITMAP:
    case CF_METAFILEPICT:
    case CF_PALETTE:
    case CF_OWNERDISPLAY:
    case CF_DSPBITMAP:
    case CF_DSPMETAFILEPICT:
    case CF_DSPENHMETAFILE: return true;
    default: return format >= CF_PRIVATEFIRST && format <= CF_GDIOBJLAST;
    }
}

// Formats Windows derives from the text or the image we keep, and derives again when they are put back.
bool is_derived_format(UINT format)
{
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_LOCALE || format == CF_DIBV5;
}

std::vector<std::uint8_t> global_bytes(HANDLE handle)
{
    auto const* data = static_cast<std::uint8_t const*>(GlobalLock(handle));
    if (!data)
        return {};
    std::vector<std::uint8_t> bytes(data, data + GlobalSize(handle));
    GlobalUnlock(handle);
    return bytes;
}

HGLOBAL global_copy(void const* data, std::size_t size)
{
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!handle)
        return nullptr;
    if (size)
        std::memcpy(GlobalLock(handle), data, size);
    GlobalUnlock(handle);
    return handle;
}

// Renders the promised text into the clipboard, which the caller (or the application asking)
// holds open. False when nothing was promised.
bool render_text(Clipboard::Promise& promise)
{
    std::optional<std::wstring> text;
    {
        std::lock_guard lock(promise.mutex);
        text = promise.text;
    }
    if (!text)
        return false;
    HGLOBAL handle = global_copy(text->c_str(), (text->size() + 1) * sizeof(wchar_t));
    if (handle && !SetClipboardData(CF_UNICODETEXT, handle))
        GlobalFree(handle);
    return true;
}

LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto* promise = reinterpret_cast<Clipboard::Promise*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!promise)
        return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case WM_RENDERFORMAT:
        // An application asked for the text: it is rendered once and stays for every later reader.
        if (wparam == CF_UNICODETEXT && render_text(*promise)) {
            std::lock_guard lock(promise->mutex);
            ++promise->requests.count;
            promise->requests.later_ones_seen = false;
        }
        return 0;
    case WM_RENDERALLFORMATS:
        // The window goes: what it promised must be there without it. Nobody has it open now.
        if (OpenClipboard(window)) {
            if (GetClipboardOwner() == window && render_text(*promise)) {
                std::lock_guard lock(promise->mutex);
                promise->requests.later_ones_seen = false;
            }
            CloseClipboard();
        }
        return 0;
    case WM_DESTROYCLIPBOARD: {
        // Someone emptied the clipboard (we ourselves, before a write): the promise is void.
        std::lock_guard lock(promise->mutex);
        promise->text.reset();
        promise->requests.later_ones_seen = false;
        return 0;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
    }
}

std::string format_name(UINT format)
{
    wchar_t name[256];
    int const length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? to_utf8(std::wstring_view(name, length)) : std::string();
}

}  // namespace

// The clipboard while this process has it open; closed when destroyed.
class Clipboard::Opened {
public:
    Opened() = default;
    Opened(Opened&& other) noexcept : m_open(std::exchange(other.m_open, false)) {}
    ~Opened()
    {
        if (m_open)
            CloseClipboard();
    }
    static Opened taken()
    {
        Opened opened;
        opened.m_open = true;
        return opened;
    }

    std::optional<std::vector<std::uint8_t>> bytes(UINT format) const
    {
        if (!IsClipboardFormatAvailable(format))
            return std::nullopt;
        HANDLE handle = GetClipboardData(format);
        if (!handle)
            return std::nullopt;
        return global_bytes(handle);
    }

    std::optional<std::string> text() const
    {
        auto bytes = this->bytes(CF_UNICODETEXT);
        if (!bytes)
            return std::nullopt;
        std::wstring_view units(reinterpret_cast<wchar_t const*>(bytes->data()), bytes->size() / sizeof(wchar_t));
        return to_utf8(units.substr(0, units.find(L'\0')));
    }

    std::expected<void, tovi::Error> put(UINT format, void const* data, std::size_t size) const
    {
        HGLOBAL handle = global_copy(data, size);
        if (!handle)
            return std::unexpected(error_text("GlobalAlloc", last_error()));
        if (!SetClipboardData(format, handle)) {
            auto error = error_text({}, last_error());
            GlobalFree(handle);
            return std::unexpected(std::move(error));
        }
        return {};  // the clipboard owns the memory now
    }

    // An enhanced metafile is a handle of its own, kept as the bytes it is made of.
    std::optional<std::vector<std::uint8_t>> metafile_bytes() const
    {
        auto* metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
        UINT const size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
        if (size == 0)
            return std::nullopt;
        std::vector<std::uint8_t> bytes(size);
        GetEnhMetaFileBits(metafile, size, bytes.data());
        return bytes;
    }

    std::expected<void, tovi::Error> put_metafile(std::vector<std::uint8_t> const& bytes) const
    {
        HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), bytes.data());
        if (!metafile)
            return std::unexpected(error_text("SetEnhMetaFileBits", last_error()));
        if (!SetClipboardData(CF_ENHMETAFILE, metafile)) {
            auto error = error_text({}, last_error());
            DeleteEnhMetaFile(metafile);
            return std::unexpected(std::move(error));
        }
        return {};
    }

    std::expected<void, tovi::Error> empty() const
    {
        if (!EmptyClipboard())
            return std::unexpected(error_text({}, last_error()));
        return {};
    }

private:
    bool m_open = false;
};

Clipboard::Clipboard()
{
    std::promise<std::pair<HWND, DWORD>> started;
    auto owner = started.get_future();
    m_owner_thread = std::thread([&started, promise = &m_promise] {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = owner_procedure;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = owner_class_name;
        RegisterClassW(&window_class);  // fails harmlessly when a second clipboard registered it first
        HWND window = CreateWindowExW(0, owner_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      window_class.hInstance, nullptr);
        if (window)
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(promise));
        started.set_value({window, GetCurrentThreadId()});
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            DispatchMessageW(&message);
        // Destroying the owner sends it WM_RENDERALLFORMATS, which renders what it promised.
        if (window)
            DestroyWindow(window);
    });
    auto [window, thread_id] = owner.get();
    m_owner = window;
    m_owner_thread_id = thread_id;
}

Clipboard::~Clipboard()
{
    // The queue exists: the thread created a window before it answered.
    PostThreadMessageW(m_owner_thread_id, WM_QUIT, 0, 0);
    m_owner_thread.join();
}

std::expected<Clipboard::Opened, tovi::Error> Clipboard::open()
{
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < open_attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(open_retry_pause);
        if (OpenClipboard(static_cast<HWND>(m_owner)))
            return Opened::taken();
        error = GetLastError();
    }
    return std::unexpected(error_text({}, system_error(error)));
}

std::expected<std::string, tovi::Error> Clipboard::read_text()
{
    std::lock_guard lock(m_mutex);
    if (auto text = own_text())
        return *text;
    auto opened = open();
    if (!opened)
        return std::unexpected(opened.error());
    auto text = opened->text();
    if (!text)
        return std::unexpected(tovi::Error(format_unavailable));
    return *text;
}

std::expected<ClipboardImage, tovi::Error> Clipboard::read_image()
{
    std::lock_guard lock(m_mutex);
    auto opened = open();
    if (!opened)
        return std::unexpected(opened.error());
    auto dib = opened->bytes(CF_DIB);
    if (!dib)
        return std::unexpected(tovi::Error(format_unavailable));
    auto image = dib_to_image(*dib);
    if (!image)
        return std::unexpected(tovi::Error("The clipboard's image is in a format this program cannot read"));
    return *image;
}

std::expected<void, tovi::Error> Clipboard::write_text(std::string_view utf8)
{
    std::lock_guard lock(m_mutex);
    auto opened = open();
    if (!opened)
        return std::unexpected(opened.error());
    return promise_text(*opened, utf8);
}

std::expected<void, tovi::Error> Clipboard::promise_text(Opened const& opened, std::string_view utf8)
{
    // Emptying sends WM_DESTROYCLIPBOARD to the previous owner, ourselves included, which voids
    // the last promise before this one is made.
    if (auto emptied = opened.empty(); !emptied)
        return emptied;
    {
        std::lock_guard lock(m_promise.mutex);
        m_promise.text = to_wide(utf8);
        m_promise.requests.later_ones_seen = true;
    }
    // A null handle is the promise: Windows asks the owner window for the text when it is wanted.
    // It answers null on success too, so only the error tells.
    SetLastError(ERROR_SUCCESS);
    SetClipboardData(CF_UNICODETEXT, nullptr);
    if (GetLastError() != ERROR_SUCCESS) {
        auto error = error_text({}, last_error());
        std::lock_guard lock(m_promise.mutex);
        m_promise.text.reset();
        m_promise.requests.later_ones_seen = false;
        return std::unexpected(std::move(error));
    }
    return {};
}

std::optional<std::string> Clipboard::own_text()
{
    if (GetClipboardOwner() != static_cast<HWND>(m_owner))
        return std::nullopt;
    std::lock_guard lock(m_promise.mutex);
    if (!m_promise.text)
        return std::nullopt;
    return to_utf8(*m_promise.text);
}

TextRequests Clipboard::text_requests()
{
    std::lock_guard lock(m_promise.mutex);
    return m_promise.requests;
}

std::optional<std::string> Clipboard::read_window_selection(WindowHandle) { return std::nullopt; }

std::expected<void, tovi::Error> Clipboard::write_image(ClipboardImage const& image)
{
    if (!well_formed(image))
        return std::unexpected(tovi::Error(malformed_image));
    std::lock_guard lock(m_mutex);
    auto opened = open();
    if (!opened)
        return std::unexpected(opened.error());
    if (auto emptied = opened->empty(); !emptied)
        return emptied;
    auto const dib = image_to_dib(image);
    return opened->put(CF_DIB, dib.data(), dib.size());
}

std::expected<ClipboardContents, tovi::Error> Clipboard::read_all()
{
    std::lock_guard lock(m_mutex);
    auto opened = open();
    if (!opened)
        return std::unexpected(opened.error());
    ClipboardContents contents;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format)) {
        if (is_handle_format(format) || is_derived_format(format))
            continue;
        if (format == CF_ENHMETAFILE) {
            if (auto bytes = opened->metafile_bytes())
                contents.other.push_back(OpaqueClipboardFormat{format, {}, std::move(*bytes)});
            continue;
        }
        if (format == CF_UNICODETEXT) {
            // Our own promise is answered from the copy, so that reading it is no request.
            auto own = own_text();
            contents.text = own ? own : opened->text();
            continue;
        }
        auto bytes = opened->bytes(format);
        if (!bytes)
            continue;  // the owner failed to render it: there is nothing to keep
        if (format == CF_DIB)
            if (auto image = dib_to_image(*bytes)) {
                contents.image = std::move(image);
                continue;
            }
        contents.other.push_back(OpaqueClipboardFormat{format, format_name(format), std::move(*bytes)});
    }
    return contents;
}

std::expected<void, tovi::Error> Clipboard::write_all(ClipboardContents const& contents)
{
    std::lock_guard lock(m_mutex);
    auto opened = open();
    if (!opened)
        return std::unexpected(opened.error());
    // Every format is tried; the first failure is the answer.
    std::expected<void, tovi::Error> result;
    auto keep_first_failure = [&](std::expected<void, tovi::Error> step) {
        if (!step && result)
            result = std::move(step);
    };
    if (contents.text) {
        if (auto promised = promise_text(*opened, *contents.text); !promised)
            return promised;
    } else if (auto emptied = opened->empty(); !emptied) {
        return emptied;
    }
    if (contents.image && !well_formed(*contents.image)) {
        keep_first_failure(std::unexpected(tovi::Error(malformed_image)));
    } else if (contents.image) {
        auto const dib = image_to_dib(*contents.image);
        keep_first_failure(opened->put(CF_DIB, dib.data(), dib.size()));
    }
    for (auto const& format : contents.other) {
        if (format.id == CF_ENHMETAFILE && format.name.empty()) {
            keep_first_failure(opened->put_metafile(format.data));
            continue;
        }
        // A registered format's number holds only for this session: its name is what lasts.
        UINT id = format.id;
        if (!format.name.empty())
            id = RegisterClipboardFormatW(to_wide(format.name).c_str());
        if (id == 0) {
            keep_first_failure(std::unexpected(error_text("RegisterClipboardFormat", last_error())));
            continue;
        }
        keep_first_failure(opened->put(id, format.data.data(), format.data.size()));
    }
    return result;
}

std::uint32_t Clipboard::sequence_number() { return GetClipboardSequenceNumber(); }

}  // namespace tovi::os::win32
