#include "os/linux/audio_sessions.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <charconv>
#include <optional>

namespace tovi::os::lnx {
namespace {

using tovi::Error;

struct SinkInputInfo {
    std::uint32_t index;
    std::uint32_t sink;
    std::optional<std::uint32_t> process_id;
    bool muted;
};

template <class State>
struct Request {
    pa_threaded_mainloop* loop;
    State state{};
};

std::optional<std::uint32_t> process_id_of(pa_proplist const* properties)
{
    char const* text = properties ? pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID) : nullptr;
    std::uint32_t value = 0;
    if (!text || std::from_chars(text, text + std::char_traits<char>::length(text), value).ec != std::errc())
        return std::nullopt;
    return value;
}

class PulseSession final : public os::AudioSession {
public:
    PulseSession(std::shared_ptr<PulseConnection> connection, SinkInputInfo info)
        : m_connection(std::move(connection)), m_info(info)
    {
    }

    std::expected<std::uint32_t, Error> process_id() const override
    {
        if (!m_info.process_id)
            return std::unexpected(Error("The stream's client announced no process id"));
        return *m_info.process_id;
    }
    std::expected<std::string, Error> instance_id() const override
    {
        return "sink-input-" + std::to_string(m_info.index);
    }
    std::expected<bool, Error> is_muted() const override { return m_info.muted; }

    std::expected<void, Error> set_muted(bool muted) override
    {
        Request<int> request{nullptr};
        std::optional<Error> failure;
        auto done = m_connection->with_context([&](pa_threaded_mainloop* loop, pa_context* context) {
            request.loop = loop;
            PulseConnection::finish(loop, pa_context_set_sink_input_mute(
                                              context, m_info.index, muted ? 1 : 0,
                                              [](pa_context*, int success, void* user) {
                                                  auto* r = static_cast<Request<int>*>(user);
                                                  r->state = success;
                                                  pa_threaded_mainloop_signal(r->loop, 0);
                                              },
                                              &request));
            if (!request.state)
                failure = PulseConnection::last_error(context);
        });
        if (!done)
            return std::unexpected(done.error());
        if (failure)
            return std::unexpected(*failure);
        m_info.muted = muted;
        return {};
    }

private:
    std::shared_ptr<PulseConnection> m_connection;
    SinkInputInfo m_info;
};

}  // namespace

AudioSessions::AudioSessions(std::string client_name)
    : m_connection(std::make_shared<PulseConnection>(std::move(client_name)))
{
}

std::uint32_t AudioSessions::current_process_id() const { return static_cast<std::uint32_t>(::getpid()); }

std::expected<std::vector<std::unique_ptr<os::AudioSession>>, SessionsFailure> AudioSessions::default_render_sessions()
{
    std::optional<std::uint32_t> default_sink;
    std::vector<SinkInputInfo> inputs;
    bool listed = false;
    auto done = m_connection->with_context([&](pa_threaded_mainloop* loop, pa_context* context) {
        Request<std::string> server{loop};
        PulseConnection::finish(loop, pa_context_get_server_info(
                                          context,
                                          [](pa_context*, pa_server_info const* info, void* user) {
                                              auto* r = static_cast<Request<std::string>*>(user);
                                              if (info && info->default_sink_name)
                                                  r->state = info->default_sink_name;
                                              pa_threaded_mainloop_signal(r->loop, 0);
                                          },
                                          &server));
        if (server.state.empty())
            return;
        Request<std::optional<std::uint32_t>> sink{loop};
        PulseConnection::finish(loop, pa_context_get_sink_info_by_name(
                                          context, server.state.c_str(),
                                          [](pa_context*, pa_sink_info const* info, int eol, void* user) {
                                              auto* r = static_cast<Request<std::optional<std::uint32_t>>*>(user);
                                              if (eol == 0 && info)
                                                  r->state = info->index;
                                              if (eol != 0)
                                                  pa_threaded_mainloop_signal(r->loop, 0);
                                          },
                                          &sink));
        default_sink = sink.state;
        if (!default_sink)
            return;
        Request<std::pair<std::vector<SinkInputInfo>, bool>> list{loop};
        PulseConnection::finish(
            loop, pa_context_get_sink_input_info_list(
                      context,
                      [](pa_context*, pa_sink_input_info const* info, int eol, void* user) {
                          auto* r = static_cast<Request<std::pair<std::vector<SinkInputInfo>, bool>>*>(user);
                          if (eol == 0 && info)
                              r->state.first.push_back(
                                  {info->index, info->sink, process_id_of(info->proplist), info->mute != 0});
                          if (eol != 0) {
                              r->state.second = eol > 0;
                              pa_threaded_mainloop_signal(r->loop, 0);
                          }
                      },
                      &list));
        inputs = std::move(list.state.first);
        listed = list.state.second;
    });
    if (!done)
        return std::unexpected(SessionsFailure{SessionStep::DeviceEnumerator, done.error()});
    if (!default_sink)
        return std::unexpected(SessionsFailure{SessionStep::DefaultEndpoint, Error("No default output device")});
    if (!listed)
        return std::unexpected(
            SessionsFailure{SessionStep::SessionEnumerator, Error("Listing the playback streams failed")});
    std::vector<std::unique_ptr<os::AudioSession>> sessions;
    for (auto const& input : inputs)
        if (input.sink == *default_sink)
            sessions.push_back(std::make_unique<PulseSession>(m_connection, input));
    return sessions;
}

}  // namespace tovi::os::lnx
