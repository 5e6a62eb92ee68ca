// Reads and sets what the Windows program test needs to see in Wine's Notepad and on the
// clipboard, from outside the program, one command per run.
// Usage: tovi-notepad text                the edit box's text (WM_GETTEXT), as UTF-8
//        tovi-notepad wait-text <text> <seconds>
//                                         prints "watching", waits until the edit box holds exactly
//                                         <text>, checking every 5 ms, then prints it; prints what
//                                         it holds and exits 1 when the time is up
//        tovi-notepad select <from> <to>  selects characters in the edit box (EM_SETSEL)
//        tovi-notepad focus               brings Notepad to the foreground; fails if it is not then
//        tovi-notepad menu-mode           "menu" while Notepad's thread is in a menu, else "none"
//        tovi-notepad clipboard           the clipboard's text (CF_UNICODETEXT), as UTF-8
//        tovi-notepad wait-clipboard <text> <seconds>   as wait-text, for the clipboard
//        tovi-notepad set-clipboard <text>
//        tovi-notepad microphones         how many active capture devices the system lists
// Exits 1 with a reason on stderr when Notepad (or the clipboard) is not there.

#include <windows.h>
// After <windows.h>, which it needs.
#include <mmdeviceapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string utf8(std::wstring_view text)
{
    auto const size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring wide(std::string_view text)
{
    auto const size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(size, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

int fail(char const* reason)
{
    std::fprintf(stderr, "%s (error %lu)\n", reason, GetLastError());
    return 1;
}

// The clipboard is held by one window at a time; another program may have it for a moment.
bool open_clipboard()
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (OpenClipboard(nullptr))
            return true;
        Sleep(10);
    }
    return false;
}

std::optional<std::string> clipboard_text()
{
    if (!open_clipboard())
        return std::nullopt;
    std::wstring text;
    if (auto* data = GetClipboardData(CF_UNICODETEXT))
        if (auto const* chars = static_cast<wchar_t const*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return utf8(text);
}

std::string edit_text(HWND edit)
{
    std::wstring text(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0) + 1, L'\0');
    text.resize(SendMessageW(edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
    return utf8(text);
}

// Prints what `read` answers, once it is `expected` or when `seconds` have passed.
template <class Read>
int wait_for(Read read, std::string_view expected, char const* seconds)
{
    auto const deadline = GetTickCount64() + static_cast<ULONGLONG>(std::stod(seconds) * 1000);
    std::printf("watching\n");
    std::fflush(stdout);
    for (;;) {
        auto const text = read();
        if (text == expected || GetTickCount64() >= deadline) {
            std::printf("%s\n", text.value_or("").c_str());
            std::fflush(stdout);
            return text == expected ? 0 : 1;
        }
        Sleep(5);
    }
}

int set_clipboard(std::string_view text)
{
    auto const chars = wide(text);
    auto* memory = GlobalAlloc(GMEM_MOVEABLE, (chars.size() + 1) * sizeof(wchar_t));
    if (!memory)
        return fail("no memory for the clipboard");
    std::wmemcpy(static_cast<wchar_t*>(GlobalLock(memory)), chars.c_str(), chars.size() + 1);
    GlobalUnlock(memory);
    if (!open_clipboard())
        return fail("the clipboard cannot be opened");
    EmptyClipboard();
    bool const set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    CloseClipboard();
    return set ? 0 : fail("the clipboard refused the text");
}

int print_microphones()
{
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)))
        return fail("COM does not start");
    IMMDeviceEnumerator* devices = nullptr;
    IMMDeviceCollection* microphones = nullptr;
    UINT count = 0;
    bool const listed =
        SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL, IID_PPV_ARGS(&devices))) &&
        SUCCEEDED(devices->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, &microphones)) &&
        SUCCEEDED(microphones->GetCount(&count));
    if (microphones)
        microphones->Release();
    if (devices)
        devices->Release();
    CoUninitialize();
    if (!listed)
        return fail("the audio devices cannot be listed");
    std::printf("%u\n", count);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Lines end in "\n" alone, as the test's shell reads them.
    _setmode(_fileno(stdout), _O_BINARY);
    std::string_view const command = argc > 1 ? argv[1] : "";
    if (command == "clipboard") {
        auto const text = clipboard_text();
        if (!text)
            return fail("the clipboard cannot be opened");
        std::printf("%s\n", text->c_str());
        return 0;
    }
    if (command == "wait-clipboard" && argc == 4)
        return wait_for(clipboard_text, argv[2], argv[3]);
    if (command == "set-clipboard" && argc == 3)
        return set_clipboard(argv[2]);
    if (command == "microphones")
        return print_microphones();

    auto* const notepad = FindWindowW(L"Notepad", nullptr);
    auto* const edit = notepad ? FindWindowExW(notepad, nullptr, L"Edit", nullptr) : nullptr;
    if (!edit)
        return fail("no Notepad window with an edit box");

    if (command == "text") {
        std::printf("%s\n", edit_text(edit).c_str());
        return 0;
    }
    if (command == "wait-text" && argc == 4)
        return wait_for([edit] { return std::optional(edit_text(edit)); }, argv[2], argv[3]);
    if (command == "select" && argc == 4) {
        SendMessageW(edit, EM_SETSEL, std::stoi(argv[2]), std::stoi(argv[3]));
        return 0;
    }
    if (command == "focus") {
        SetForegroundWindow(notepad);
        return GetForegroundWindow() == notepad ? 0 : fail("Notepad is not in the foreground");
    }
    if (command == "menu-mode") {
        GUITHREADINFO info{.cbSize = sizeof(GUITHREADINFO)};
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(notepad, nullptr), &info))
            return fail("no thread information for Notepad");
        bool const in_menu = info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE);
        std::printf("%s\n", in_menu ? "menu" : "none");
        return 0;
    }
    std::fprintf(stderr,
                 "usage: tovi-notepad text | wait-text <text> <seconds> | select <from> <to> | focus | "
                 "menu-mode | clipboard | wait-clipboard <text> <seconds> | set-clipboard <text> | microphones\n");
    return 2;
}
