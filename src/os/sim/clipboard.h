#pragma once
// The simulated clipboard: text, an image and opaque formats, a sequence number, and a timestamped
// history of every write (by the program, by a simulated application or by the test). Writes that an
// application makes after its copy delay land when the desktop's clock reaches them.
// The program's text is delayed-rendered, as on Windows: the first application that reads it
// renders it (one request seen), later readers go unseen. The selection a window holds (X's PRIMARY)
// exists only when a test sets one. Not modelled: clipboard viewers, format conversions other than text.

#include "base/clock.h"
#include "os/clipboard.h"
#include "os/sim/faults.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovi::sim {

using OpaqueFormat = os::OpaqueClipboardFormat;
using ClipboardContent = os::ClipboardContents;

// What a plain-text copy leaves on the clipboard.
inline ClipboardContent text_content(std::string text) { return ClipboardContent{.text = std::move(text)}; }

inline constexpr char const* core_writer = "core";  // the program under test
inline constexpr char const* user_writer = "user";  // the test, acting as the user

class Clipboard final : public os::Clipboard {
public:
    enum class Op { ReadText, ReadImage, WriteText, WriteImage, ReadAll, WriteAll };
    struct TimedWrite {
        tovi::Clock::SteadyTime time = {};
        std::string writer = {};
        ClipboardContent content = {};
        std::uint32_t sequence = 0;
    };

    explicit Clipboard(tovi::Clock& clock);

    std::expected<std::string, tovi::Error> read_text() override;
    std::expected<os::ClipboardImage, tovi::Error> read_image() override;
    std::expected<void, tovi::Error> write_text(std::string_view utf8) override;
    std::expected<void, tovi::Error> write_image(os::ClipboardImage const& image) override;
    std::expected<os::ClipboardContents, tovi::Error> read_all() override;
    std::expected<void, tovi::Error> write_all(os::ClipboardContents const& contents) override;
    std::uint32_t sequence_number() override;
    os::TextRequests text_requests() override;
    std::optional<std::string> read_window_selection(os::WindowHandle window) override;

    // An application reads the text (a paste): renders the program's text if it is still a promise.
    std::optional<std::string> read_text_as_application();

    // Test controls, which the program never sees.
    void fail_next(Op op, tovi::Error error, int times = 1) { m_faults.fail_next(op, std::move(error), times); }
    void delay_next(Op op, tovi::Clock::Duration delay) { m_faults.delay_next(op, delay); }
    void hang_next(Op op) { m_faults.hang_next(op); }
    void release_hangs() { m_faults.release_hangs(); }
    bool await_hanging(std::size_t count) { return m_faults.await_hanging(count); }
    // Text reads by the program come back `bytes` shorter, as after a line-end conversion.
    void shorten_text_reads(std::size_t bytes);

    // The user (the test) puts content there; an application does so through `write_as`.
    void set(ClipboardContent content);
    void write_as(std::string const& writer, ClipboardContent content, tovi::Clock::SteadyTime due);
    ClipboardContent content();
    std::optional<std::string> text() { return content().text; }
    std::vector<TimedWrite> history();
    // A clipboard viewer (Windows' clipboard history) that reads every new text at once, so that the
    // program's text is rendered before any paste.
    void add_viewer();
    // A desktop with a selection per window (X): `owner` holds `text` selected; none clears it.
    void set_window_selection(os::WindowHandle owner, std::optional<std::string> text);

private:
    void settle_locked();  // applies the scheduled writes that are due
    void store_locked(std::string writer, ClipboardContent content, tovi::Clock::SteadyTime time);

    tovi::Clock& m_clock;
    FaultPlan<Op, tovi::Error> m_faults;
    std::mutex m_mutex;
    ClipboardContent m_content;
    std::uint32_t m_sequence = 1;
    std::size_t m_shorten = 0;
    std::vector<TimedWrite> m_history;
    std::vector<TimedWrite> m_scheduled;
    std::uint32_t m_text_requests = 0;
    bool m_rendered = false;  // the program's text has been read by an application
    bool m_viewer = false;
    os::WindowHandle m_selection_owner = os::no_window;
    std::optional<std::string> m_window_selection;
};

}  // namespace tovi::sim
