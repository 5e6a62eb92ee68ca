#include "os/win32/instance_transport.h"

#include "os/win32/handle.h"
#include "os/win32/system_error.h"
#include "os/win32/user_security.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace tovi::os::win32 {
namespace {

using namespace std::chrono_literals;

constexpr std::wstring_view pipe_prefix = LR"(\\.\pipe\)";
constexpr DWORD pipe_buffer_bytes = 4096;
constexpr std::size_t answer_limit = 4096;
// A launch that finds the pipe between two clients waits this long for the next instance of it.
constexpr DWORD busy_wait_ms = 1000;
// How long an answer may take to be taken by the launch.
constexpr auto answer_write_limit = 5s;

DWORD milliseconds(std::chrono::milliseconds duration)
{
    return static_cast<DWORD>(std::clamp<std::int64_t>(duration.count(), 0, INFINITE - 1));
}

// One overlapped read, write or connect, ended by completion, a time limit or `stop`.
struct Io {
    enum class End { Done, Failed, TimedOut, Stopped };
    End end;
    DWORD bytes = 0;
    DWORD error = ERROR_SUCCESS;  // when Failed; ERROR_MORE_DATA leaves `bytes` read
};

template <class Start>
Io overlapped(HANDLE file, DWORD timeout, HANDLE stop, Start start)
{
    Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED io{.hEvent = event.get()};
    Io result{Io::End::Done};
    if (!start(&io)) {
        auto const error = GetLastError();
        if (error != ERROR_IO_PENDING)
            return {Io::End::Failed, 0, error};
        HANDLE const waits[] = {event.get(), stop};
        auto const woke = WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, timeout);
        if (woke != WAIT_OBJECT_0) {
            result.end = woke == WAIT_OBJECT_0 + 1 ? Io::End::Stopped : Io::End::TimedOut;
            CancelIoEx(file, &io);
        }
    }
    // Waits for a cancelled operation to end too: the system writes into `io` until then.
    if (!GetOverlappedResult(file, &io, &result.bytes, TRUE) && result.end == Io::End::Done)
        result = {Io::End::Failed, result.bytes, GetLastError()};
    return result;
}

bool write_message(HANDLE pipe, std::string_view text, DWORD timeout)
{
    auto const written = overlapped(pipe, timeout, nullptr, [&](OVERLAPPED* io) {
        return WriteFile(pipe, text.data(), static_cast<DWORD>(text.size()), nullptr, io);
    });
    return written.end == Io::End::Done && written.bytes == text.size();
}

// The pipe's name without the prefix names the mutex too, in the session's own namespace.
std::wstring mutex_name(std::wstring const& pipe) { return L"Local\\" + pipe.substr(pipe_prefix.size()); }

Handle new_pipe_instance(std::wstring const& name, SECURITY_ATTRIBUTES* security, bool first)
{
    DWORD const open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
    return Handle(CreateNamedPipeW(name.c_str(), open_mode,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                   PIPE_UNLIMITED_INSTANCES, pipe_buffer_bytes, pipe_buffer_bytes, 0, security));
}

// Holds the launch's pipe instance: closing it without an answer tells the launch at once (its read
// ends), and an answer written stays readable after it closes.
class ForwardedLaunch final : public os::ForwardedLaunch {
public:
    ForwardedLaunch(Handle pipe, Received received, std::string message)
        : m_pipe(std::move(pipe)), m_received(received), m_message(std::move(message))
    {
    }
    Received received() const override { return m_received; }
    std::string const& message() const override { return m_message; }
    void answer(std::string_view text) override
    {
        if (m_answered || !m_pipe)
            return;
        m_answered = true;
        write_message(m_pipe.get(), text, milliseconds(answer_write_limit));
    }

private:
    Handle m_pipe;
    Received m_received;
    std::string m_message;
    bool m_answered = false;
};

class Claim final : public InstanceClaim {
public:
    Claim(std::filesystem::path place, Handle mutex, Handle pipe)
        : m_place(std::move(place)), m_mutex(std::move(mutex)), m_pipe(std::move(pipe)),
          m_stop(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    std::filesystem::path const& place() const override { return m_place; }
    bool listening() const override { return static_cast<bool>(m_pipe); }

    std::unique_ptr<os::ForwardedLaunch> next_launch(std::size_t limit, std::chrono::milliseconds silence) override
    {
        while (m_pipe && WaitForSingleObject(m_stop.get(), 0) == WAIT_TIMEOUT) {
            auto const pipe = m_pipe.get();
            auto const connected =
                overlapped(pipe, INFINITE, m_stop.get(), [&](OVERLAPPED* io) { return ConnectNamedPipe(pipe, io); });
            // A launch that connected between the instance's creation and this call.
            bool const ready = connected.end == Io::End::Done ||
                               (connected.end == Io::End::Failed && connected.error == ERROR_PIPE_CONNECTED);
            if (connected.end == Io::End::Stopped)
                return nullptr;
            if (!ready) {
                DisconnectNamedPipe(pipe);
                continue;
            }
            // The connected instance goes with the launch; the next launch finds a new one.
            auto client = std::move(m_pipe);
            m_pipe = new_pipe_instance(m_place.wstring(), m_security.get(), false);
            return read_launch(std::move(client), limit, silence);
        }
        return nullptr;
    }

    void stop_serving() override { SetEvent(m_stop.get()); }
    bool pass_on() override { return false; }

private:
    std::unique_ptr<os::ForwardedLaunch> read_launch(Handle client, std::size_t limit,
                                                     std::chrono::milliseconds silence)
    {
        using Received = os::ForwardedLaunch::Received;
        // One byte more than the limit tells a message that is too large.
        std::string message(limit + 1, '\0');
        auto const read = overlapped(client.get(), milliseconds(silence), m_stop.get(), [&](OVERLAPPED* io) {
            return ReadFile(client.get(), message.data(), static_cast<DWORD>(message.size()), nullptr, io);
        });
        message.resize(std::min<std::size_t>(read.bytes, limit));
        auto received = Received::Incomplete;
        if (read.end == Io::End::Done)
            received = read.bytes > limit ? Received::TooLarge : Received::Complete;
        else if (read.end == Io::End::Failed && read.error == ERROR_MORE_DATA)
            received = Received::TooLarge;
        return std::make_unique<ForwardedLaunch>(std::move(client), received, std::move(message));
    }

    std::filesystem::path m_place;
    Handle m_mutex;
    PrivateSecurity m_security;
    Handle m_pipe;
    Handle m_stop;
};

class Link final : public InstanceLink {
public:
    explicit Link(Handle pipe) : m_pipe(std::move(pipe)) {}

    std::expected<std::string, Failure> exchange(std::string_view message, std::chrono::milliseconds wait) override
    {
        auto const deadline = std::chrono::steady_clock::now() + wait;
        if (!write_message(m_pipe.get(), message, milliseconds(wait)))
            return std::unexpected(Failure::NotSent);
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        std::string answer(answer_limit + 1, '\0');
        auto const read = overlapped(m_pipe.get(), milliseconds(left), nullptr, [&](OVERLAPPED* io) {
            return ReadFile(m_pipe.get(), answer.data(), static_cast<DWORD>(answer.size()), nullptr, io);
        });
        if (read.end != Io::End::Done || read.bytes > answer_limit)
            return std::unexpected(Failure::NoAnswer);
        answer.resize(read.bytes);
        return answer;
    }

private:
    Handle m_pipe;
};

}  // namespace

std::optional<std::filesystem::path> InstanceTransport::default_place(std::string_view identifier)
{
    auto const sid = current_user_sid();
    if (!sid || identifier.empty() || identifier.find_first_of("\\/:") != std::string_view::npos)
        return std::nullopt;
    return std::filesystem::path(std::wstring(pipe_prefix) + std::filesystem::path(identifier).wstring() + L"-" + *sid);
}

ClaimAttempt InstanceTransport::claim(std::filesystem::path const& place)
{
    auto const name = place.wstring();
    if (!name.starts_with(pipe_prefix) || name.size() == pipe_prefix.size() ||
        name.find(L'\\', pipe_prefix.size()) != std::wstring::npos)
        return tovi::Error("not a pipe name");
    PrivateSecurity security;
    if (!security.get())
        return tovi::Error("no access list for the current user");
    Handle mutex(CreateMutexW(security.get(), FALSE, mutex_name(name).c_str()));
    auto const error = GetLastError();
    // Access denied: the name is taken by someone who did not let this user in.
    if (error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED))
        return ClaimHeldElsewhere{};
    if (!mutex)
        return error_text("the instance mutex", system_error(error));
    // The first instance of the pipe, or nobody can reach this instance: a pipe of that name made
    // by anyone else is not ours to listen on.
    auto pipe = new_pipe_instance(name, security.get(), true);
    return std::make_unique<Claim>(place, std::move(mutex), std::move(pipe));
}

std::unique_ptr<InstanceLink> InstanceTransport::connect(std::filesystem::path const& place)
{
    auto const name = place.wstring();
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Identification only: the first instance may learn who calls, not act as this user.
        Handle pipe(CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (!pipe) {
            if (GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(name.c_str(), busy_wait_ms))
                return nullptr;
            continue;
        }
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (!SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr) || !owned_by_current_user(pipe.get()))
            return nullptr;
        return std::make_unique<Link>(std::move(pipe));
    }
    return nullptr;
}

}  // namespace tovi::os::win32
