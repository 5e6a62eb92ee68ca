#include "os/linux/x11_selection.h"

#include "log/debug_log.h"

#include <fmt/format.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace tovi::os::lnx {

namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// How long the owner of the clipboard may take to answer a request, or to hand over the next
// piece of an incremental transfer, before the read fails.
constexpr auto owner_answer_limit = 1500ms;
// An incremental transfer to a requestor that stopped reading is abandoned after this.
constexpr auto stalled_transfer_limit = 5s;
// The largest piece sent in one property change; bigger data goes incrementally.
constexpr std::size_t largest_piece = 256 * 1024;

tovi::Error connection_lost() { return tovi::Error("The connection to the X display was lost"); }
tovi::Error owner_silent() { return tovi::Error("The clipboard owner did not answer"); }

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeReply>;

}  // namespace

struct X11Selection::Thread {
    struct Offered {
        xcb_atom_t target;
        xcb_atom_t type;
        std::shared_ptr<std::vector<std::uint8_t> const> bytes;
    };
    // One incremental transfer to a requestor: the next piece goes when it deletes the property.
    struct Outgoing {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        std::shared_ptr<std::vector<std::uint8_t> const> bytes;
        std::size_t offset = 0;
        bool finished = false;  // the closing empty piece is out
        SteadyClock::time_point last_activity;
    };

    xcb_connection_t* connection = nullptr;
    xcb_window_t window = 0;
    int wake = -1;
    std::uint8_t fixes_event_base = 0;
    bool fixes = false;
    std::size_t piece = largest_piece;

    std::map<std::string, xcb_atom_t> atoms;
    std::map<xcb_atom_t, std::string> names;
    xcb_atom_t clipboard = 0, primary = XCB_ATOM_PRIMARY, targets_atom = 0, timestamp_atom = 0, incr = 0, multiple = 0,
               transfer = 0, time_probe = 0;

    // Owned and served by this thread.
    bool owned = false;
    xcb_timestamp_t owned_since = 0;
    std::vector<Offered> offered;
    std::vector<Outgoing> outgoing;
    std::uint32_t sequence = 1;
    std::uint32_t data_requests = 0;

    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    bool stopping = false;
    std::thread worker;

    ~Thread()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake_up();
        if (worker.joinable())
            worker.join();
        if (wake >= 0)
            ::close(wake);
        if (connection)
            xcb_disconnect(connection);
    }

    void wake_up() const
    {
        std::uint64_t const one = 1;
        if (wake >= 0)
            (void)!::write(wake, &one, sizeof one);
    }

    // Runs `work` on this thread and answers what it answered.
    template <class Work>
    auto call(Work work) -> decltype(work())
    {
        std::packaged_task<decltype(work())()> task(std::move(work));
        auto answer = task.get_future();
        {
            std::lock_guard lock(mutex);
            tasks.emplace_back([&task] { task(); });
        }
        wake_up();
        return answer.get();
    }

    bool broken() const { return xcb_connection_has_error(connection) != 0; }

    xcb_atom_t intern(std::string const& name)
    {
        if (auto found = atoms.find(name); found != atoms.end())
            return found->second;
        auto const cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data());
        Reply<xcb_intern_atom_reply_t> reply{xcb_intern_atom_reply(connection, cookie, nullptr)};
        xcb_atom_t const atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        if (atom != XCB_ATOM_NONE) {
            atoms[name] = atom;
            names[atom] = name;
        }
        return atom;
    }

    std::string name_of(xcb_atom_t atom)
    {
        if (auto found = names.find(atom); found != names.end())
            return found->second;
        Reply<xcb_get_atom_name_reply_t> reply{
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr)};
        if (!reply)
            return {};
        std::string name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
        names[atom] = name;
        atoms[name] = atom;
        return name;
    }

    std::optional<tovi::Error> connect()
    {
        int screen_number = 0;
        connection = xcb_connect(nullptr, &screen_number);
        if (broken())
            return tovi::Error("Cannot open the X display for the clipboard");
        auto const* setup = xcb_get_setup(connection);
        auto screens = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screen_number && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return tovi::Error("The X display has no screen for the clipboard");
        auto const* screen = screens.data;

        window = xcb_generate_id(connection);
        std::uint32_t const events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        // Bigger pieces than the server takes in one request would break the connection.
        auto const request_bytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
        piece = std::min(largest_piece, request_bytes / 2);

        clipboard = intern("CLIPBOARD");
        targets_atom = intern("TARGETS");
        timestamp_atom = intern("TIMESTAMP");
        incr = intern("INCR");
        multiple = intern("MULTIPLE");
        transfer = intern("TOVI_CLIPBOARD_TRANSFER");
        time_probe = intern("TOVI_CLIPBOARD_TIME");

        // Selection notifications tell us of every change of owner, so the sequence number also
        // changes when one application replaces another's content.
        auto const* extension = xcb_get_extension_data(connection, &xcb_xfixes_id);
        if (extension && extension->present) {
            Reply<xcb_xfixes_query_version_reply_t> version{
                xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr)};
            fixes = version != nullptr;
            fixes_event_base = extension->first_event;
            xcb_xfixes_select_selection_input(connection, window, clipboard,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        }
        if (!fixes)
            tovi::debug_log(
                "[OS] The X display has no XFIXES: clipboard changes by other applications are not counted");
        xcb_flush(connection);
        if (broken())
            return connection_lost();
        wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake < 0)
            return tovi::Error("Cannot start the clipboard thread");
        return std::nullopt;
    }

    // ---- the loop

    void run()
    {
        for (;;) {
            std::deque<std::function<void()>> ready;
            {
                std::lock_guard lock(mutex);
                if (stopping)
                    return;
                ready.swap(tasks);
            }
            for (auto& task : ready)
                task();
            drain_events();
            drop_stalled_transfers();
            xcb_flush(connection);
            pollfd watched[2] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
            bool const quiet = [&] {
                std::lock_guard lock(mutex);
                return tasks.empty() && !stopping;
            }();
            if (quiet && !broken())
                ::poll(watched, 2, outgoing.empty() ? -1 : 1000);
            else if (broken() && quiet)
                ::poll(&watched[1], 1, -1);  // only callers can wake a dead connection's thread
            std::uint64_t count = 0;
            (void)!::read(wake, &count, sizeof count);
        }
    }

    void drain_events()
    {
        while (auto* event = xcb_poll_for_event(connection)) {
            handle(event);
            std::free(event);
        }
    }

    // Waits for the event `wanted` accepts, serving everything else meanwhile. None after `limit`.
    template <class Wanted>
    Reply<xcb_generic_event_t> wait_for(Wanted wanted, std::chrono::milliseconds limit)
    {
        auto const deadline = SteadyClock::now() + limit;
        for (;;) {
            while (auto* event = xcb_poll_for_event(connection)) {
                if (wanted(event))
                    return Reply<xcb_generic_event_t>{event};
                handle(event);
                std::free(event);
            }
            xcb_flush(connection);
            auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (broken() || left.count() <= 0)
                return nullptr;
            pollfd watched{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&watched, 1, static_cast<int>(left.count()) + 1);
        }
    }

    void handle(xcb_generic_event_t* event)
    {
        auto const kind = event->response_type & 0x7f;
        if (kind == XCB_SELECTION_REQUEST)
            return serve(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        if (kind == XCB_SELECTION_CLEAR) {
            auto const& clear = *reinterpret_cast<xcb_selection_clear_event_t*>(event);
            if (clear.selection == clipboard && clear.time >= owned_since) {
                owned = false;
                offered.clear();
                if (!fixes)
                    ++sequence;
            }
            return;
        }
        if (kind == XCB_PROPERTY_NOTIFY) {
            auto const& notify = *reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (notify.state == XCB_PROPERTY_DELETE)
                continue_transfer(notify.window, notify.atom);
            return;
        }
        if (fixes && kind == fixes_event_base + XCB_XFIXES_SELECTION_NOTIFY) {
            auto const& notify = *reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            // Our own taking over was counted when it happened.
            if (notify.selection == clipboard && notify.owner != window)
                ++sequence;
        }
    }

    // ---- serving other clients

    void serve(xcb_selection_request_event_t const& request)
    {
        // Obsolete clients name no property: the target is the property then.
        xcb_atom_t const property = request.property == XCB_ATOM_NONE ? request.target : request.property;
        bool const ours = owned && request.selection == clipboard && request.owner == window &&
                          (request.time == XCB_CURRENT_TIME || request.time >= owned_since);
        bool const answered = ours && answer(request.requestor, request.target, property);
        if (answered && request.target != targets_atom && request.target != timestamp_atom)
            ++data_requests;

        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = answered ? property : xcb_atom_t{XCB_ATOM_NONE};
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<char const*>(&notify));
        xcb_flush(connection);
    }

    bool answer(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property)
    {
        if (target == targets_atom) {
            std::vector<xcb_atom_t> list{targets_atom, timestamp_atom};
            for (auto const& entry : offered)
                list.push_back(entry.target);
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<std::uint32_t>(list.size()), list.data());
            return true;
        }
        if (target == timestamp_atom) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER, 32, 1,
                                &owned_since);
            return true;
        }
        auto const found = std::ranges::find(offered, target, &Offered::target);
        if (found == offered.end())
            return false;
        auto const& bytes = *found->bytes;
        if (bytes.size() <= piece) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, found->type, 8,
                                static_cast<std::uint32_t>(bytes.size()), bytes.data());
            return true;
        }
        // Too big for one request: announce the size, then send a piece each time the requestor
        // deletes the property.
        std::uint32_t const events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &events);
        auto const size = static_cast<std::uint32_t>(bytes.size());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &size);
        std::erase_if(outgoing, [&](Outgoing const& o) { return o.requestor == requestor && o.property == property; });
        outgoing.push_back({requestor, property, found->type, found->bytes, 0, false, SteadyClock::now()});
        return true;
    }

    void continue_transfer(xcb_window_t requestor, xcb_atom_t property)
    {
        auto const found = std::ranges::find_if(
            outgoing, [&](Outgoing const& o) { return o.requestor == requestor && o.property == property; });
        if (found == outgoing.end())
            return;
        if (found->finished) {
            outgoing.erase(found);
            stop_watching(requestor);
            return;
        }
        auto const& bytes = *found->bytes;
        auto const length = std::min(piece, bytes.size() - found->offset);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, requestor, property, found->type, 8,
                            static_cast<std::uint32_t>(length), bytes.data() + found->offset);
        found->offset += length;
        found->finished = length == 0;
        found->last_activity = SteadyClock::now();
        xcb_flush(connection);
    }

    void stop_watching(xcb_window_t requestor)
    {
        if (std::ranges::any_of(outgoing, [&](Outgoing const& o) { return o.requestor == requestor; }))
            return;
        std::uint32_t const none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &none);
    }

    void drop_stalled_transfers()
    {
        auto const now = SteadyClock::now();
        std::vector<xcb_window_t> dropped;
        std::erase_if(outgoing, [&](Outgoing const& o) {
            bool const stalled = now - o.last_activity > stalled_transfer_limit;
            if (stalled)
                dropped.push_back(o.requestor);
            return stalled;
        });
        for (auto requestor : dropped)
            stop_watching(requestor);
    }

    // ---- our own requests

    // A timestamp from the server: the time of a property change on our own window.
    std::optional<xcb_timestamp_t> server_time()
    {
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, time_probe, XCB_ATOM_STRING, 8, 0, nullptr);
        auto const event = wait_for(
            [&](xcb_generic_event_t* e) {
                auto const* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
                return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window &&
                       notify->atom == time_probe;
            },
            owner_answer_limit);
        if (!event)
            return std::nullopt;
        return reinterpret_cast<xcb_property_notify_event_t*>(event.get())->time;
    }

    std::expected<std::uint32_t, tovi::Error> take(std::vector<SelectionData> data)
    {
        if (broken())
            return std::unexpected(connection_lost());
        std::vector<Offered> next;
        for (auto& entry : data) {
            auto const target = intern(entry.target);
            auto const type = intern(entry.type.empty() ? entry.target : entry.type);
            if (target == XCB_ATOM_NONE || type == XCB_ATOM_NONE)
                continue;
            next.push_back({target, type, std::make_shared<std::vector<std::uint8_t> const>(std::move(entry.bytes))});
        }
        auto const time = server_time();
        if (!time)
            return std::unexpected(connection_lost());
        xcb_set_selection_owner(connection, window, clipboard, *time);
        Reply<xcb_get_selection_owner_reply_t> owner{
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr)};
        if (!owner || owner->owner != window)
            return std::unexpected(tovi::Error("The clipboard could not be taken over"));
        owned = true;
        owned_since = *time;
        offered = std::move(next);
        return ++sequence;
    }

    std::uint32_t settle()
    {
        if (!broken()) {
            // A round trip: every event the server sent before it is in our queue afterwards.
            Reply<xcb_get_input_focus_reply_t>{
                xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr)};
            drain_events();
        }
        return sequence;
    }

    std::expected<std::optional<SelectionData>, tovi::Error> convert(xcb_atom_t target)
    {
        return convert(target, clipboard);
    }

    std::expected<std::optional<SelectionData>, tovi::Error> convert(xcb_atom_t target, xcb_atom_t selection)
    {
        if (broken())
            return std::unexpected(connection_lost());
        if (owned && selection == clipboard) {
            if (auto found = std::ranges::find(offered, target, &Offered::target); found != offered.end())
                return SelectionData{name_of(target), name_of(found->type), *found->bytes};
            return std::nullopt;
        }
        xcb_delete_property(connection, window, transfer);
        xcb_convert_selection(connection, window, selection, target, transfer, XCB_CURRENT_TIME);
        auto const answer = wait_for(
            [&](xcb_generic_event_t* e) {
                auto const* notify = reinterpret_cast<xcb_selection_notify_event_t*>(e);
                return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY && notify->requestor == window &&
                       notify->selection == selection && notify->target == target;
            },
            owner_answer_limit);
        if (!answer)
            return std::unexpected(broken() ? connection_lost() : owner_silent());
        if (reinterpret_cast<xcb_selection_notify_event_t*>(answer.get())->property == XCB_ATOM_NONE)
            return std::nullopt;

        auto first = take_property();
        if (!first)
            return std::unexpected(connection_lost());
        if (first->type != incr)
            return SelectionData{name_of(target), name_of(first->type), std::move(first->bytes)};
        // Incremental: deleting the property (done by the read) asks for the next piece; an empty
        // piece ends the transfer.
        SelectionData data{name_of(target), {}, {}};
        for (;;) {
            auto const piece_ready = wait_for(
                [&](xcb_generic_event_t* e) {
                    auto const* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
                    return (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && notify->window == window &&
                           notify->atom == transfer && notify->state == XCB_PROPERTY_NEW_VALUE;
                },
                owner_answer_limit);
            if (!piece_ready)
                return std::unexpected(broken() ? connection_lost() : owner_silent());
            auto next = take_property();
            if (!next)
                return std::unexpected(connection_lost());
            if (next->bytes.empty())
                return data;
            data.type = name_of(next->type);
            data.bytes.insert(data.bytes.end(), next->bytes.begin(), next->bytes.end());
        }
    }

    struct Property {
        xcb_atom_t type;
        std::vector<std::uint8_t> bytes;
    };

    // Reads our transfer property whole and deletes it.
    std::optional<Property> take_property()
    {
        Property result{XCB_ATOM_NONE, {}};
        std::uint32_t offset = 0;  // in 32-bit units, as the protocol counts
        for (;;) {
            auto const cookie = xcb_get_property(connection, 0, window, transfer, XCB_GET_PROPERTY_TYPE_ANY, offset,
                                                 static_cast<std::uint32_t>(piece / 4));
            Reply<xcb_get_property_reply_t> reply{xcb_get_property_reply(connection, cookie, nullptr)};
            if (!reply)
                return std::nullopt;
            result.type = reply->type;
            auto const* value = static_cast<std::uint8_t const*>(xcb_get_property_value(reply.get()));
            auto const length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
            result.bytes.insert(result.bytes.end(), value, value + length);
            offset += static_cast<std::uint32_t>(length / 4);
            if (reply->bytes_after == 0)
                break;
        }
        xcb_delete_property(connection, window, transfer);
        xcb_flush(connection);
        return result;
    }

    // Every resource of a client carries the client's part of the id, above the server's mask.
    bool same_client(xcb_window_t a, xcb_window_t b) const
    {
        auto const mask = xcb_get_setup(connection)->resource_id_mask;
        return (a & ~mask) == (b & ~mask);
    }

    std::expected<std::optional<SelectionData>, tovi::Error> primary_owned_by(xcb_window_t client_window,
                                                                              xcb_atom_t target)
    {
        if (broken())
            return std::unexpected(connection_lost());
        Reply<xcb_get_selection_owner_reply_t> owner{
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, primary), nullptr)};
        if (!owner)
            return std::unexpected(connection_lost());
        if (owner->owner == XCB_WINDOW_NONE || !same_client(owner->owner, client_window))
            return std::nullopt;
        return convert(target, primary);
    }

    std::expected<std::vector<SelectionTarget>, tovi::Error> list_targets()
    {
        if (broken())
            return std::unexpected(connection_lost());
        std::vector<xcb_atom_t> atoms_offered;
        if (owned) {
            for (auto const& entry : offered)
                atoms_offered.push_back(entry.target);
        } else {
            Reply<xcb_get_selection_owner_reply_t> owner{
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr)};
            if (!owner)
                return std::unexpected(connection_lost());
            if (owner->owner == XCB_WINDOW_NONE)
                return std::vector<SelectionTarget>{};
            auto list = convert(targets_atom);
            if (!list)
                return std::unexpected(list.error());
            if (!*list)
                return std::vector<SelectionTarget>{};
            auto const& bytes = (*list)->bytes;
            atoms_offered.resize(bytes.size() / sizeof(xcb_atom_t));
            std::memcpy(atoms_offered.data(), bytes.data(), atoms_offered.size() * sizeof(xcb_atom_t));
        }
        std::vector<SelectionTarget> result;
        for (auto atom : atoms_offered) {
            if (atom == targets_atom || atom == timestamp_atom || atom == multiple || atom == XCB_ATOM_NONE)
                continue;
            auto name = name_of(atom);
            bool const meta =
                name == "SAVE_TARGETS" || name == "DELETE" || name == "INSERT_SELECTION" || name == "INSERT_PROPERTY";
            bool const seen = std::ranges::any_of(result, [&](SelectionTarget const& t) { return t.atom == atom; });
            if (!name.empty() && !meta && !seen)
                result.push_back({atom, std::move(name)});
        }
        return result;
    }
};

X11Selection::X11Selection() = default;
X11Selection::~X11Selection() = default;

std::expected<X11Selection::Thread*, tovi::Error> X11Selection::thread()
{
    // Connects on first use, so a program that never touches the clipboard opens no connection.
    static std::mutex starting;
    std::lock_guard lock(starting);
    if (!std::exchange(m_tried, true)) {
        auto thread = std::make_unique<Thread>();
        if (auto failed = thread->connect()) {
            tovi::debug_log(fmt::format("[OS] Clipboard unavailable: {}", failed->text()));
            m_unavailable = std::move(*failed);
        } else {
            auto* running = thread.get();
            running->worker = std::thread([running] {
                try {
                    running->run();
                } catch (std::exception const& failure) {
                    tovi::debug_log(fmt::format("[OS] The clipboard thread failed: {}", failure.what()));
                }
            });
            m_thread = std::move(thread);
        }
    }
    if (m_unavailable)
        return std::unexpected(*m_unavailable);
    return m_thread.get();
}

std::expected<std::uint32_t, tovi::Error> X11Selection::offer(std::vector<SelectionData> data)
{
    auto thread = this->thread();
    if (!thread)
        return std::unexpected(thread.error());
    return (*thread)->call([&] { return (*thread)->take(std::move(data)); });
}

std::expected<std::vector<SelectionTarget>, tovi::Error> X11Selection::targets()
{
    auto thread = this->thread();
    if (!thread)
        return std::unexpected(thread.error());
    return (*thread)->call([&] { return (*thread)->list_targets(); });
}

std::expected<std::optional<SelectionData>, tovi::Error> X11Selection::read(std::string const& target)
{
    auto thread = this->thread();
    if (!thread)
        return std::unexpected(thread.error());
    return (*thread)->call([&]() -> std::expected<std::optional<SelectionData>, tovi::Error> {
        auto const atom = (*thread)->intern(target);
        if (atom == XCB_ATOM_NONE)
            return std::unexpected(connection_lost());
        return (*thread)->convert(atom);
    });
}

std::uint32_t X11Selection::data_requests()
{
    auto thread = this->thread();
    if (!thread)
        return 0;
    return (*thread)->call([&] {
        (*thread)->settle();
        return (*thread)->data_requests;
    });
}

std::expected<std::optional<SelectionData>, tovi::Error> X11Selection::read_primary_owned_by(std::uint32_t window,
                                                                                             std::string const& target)
{
    auto thread = this->thread();
    if (!thread)
        return std::unexpected(thread.error());
    return (*thread)->call([&]() -> std::expected<std::optional<SelectionData>, tovi::Error> {
        auto const atom = (*thread)->intern(target);
        if (atom == XCB_ATOM_NONE)
            return std::unexpected(connection_lost());
        return (*thread)->primary_owned_by(window, atom);
    });
}

std::uint32_t X11Selection::sequence_number()
{
    auto thread = this->thread();
    if (!thread)
        return 1;  // without a display nothing ever changes
    return (*thread)->call([&] { return (*thread)->settle(); });
}

}  // namespace tovi::os::lnx
