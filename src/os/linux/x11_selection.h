#pragma once
// The desktop's CLIPBOARD selection, reached over an X connection of our own and served by a thread
// of our own: what the program offers stays pasteable while it runs, whatever thread wrote it and
// whatever the GTK main thread is doing. Any thread may call; each call is handed to that thread and
// waits for its answer, so calls are serialised. Large transfers go incrementally (INCR) both ways.

#include "base/error.h"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovi::os::lnx {

// One representation of the clipboard's content, named by its target ("UTF8_STRING", "image/png").
struct SelectionData {
    std::string target;
    std::string type;  // the property type it travels as; usually the target itself
    std::vector<std::uint8_t> bytes;
};

struct SelectionTarget {
    std::uint32_t atom = 0;
    std::string name;
};

class X11Selection {
public:
    X11Selection();
    ~X11Selection();
    X11Selection(X11Selection const&) = delete;
    X11Selection& operator=(X11Selection const&) = delete;

    // Takes the selection and serves these representations until another client takes it. Answers
    // the sequence number our taking over set.
    std::expected<std::uint32_t, tovi::Error> offer(std::vector<SelectionData> data);
    // What the current owner offers, meta targets (TARGETS, TIMESTAMP, ...) left out; empty when
    // nobody owns the clipboard.
    std::expected<std::vector<SelectionTarget>, tovi::Error> targets();
    // One representation from the current owner; none when it refuses the target.
    std::expected<std::optional<SelectionData>, tovi::Error> read(std::string const& target);
    // Changes whenever the selection changes hands, including to ourselves. Settled with the X
    // server first, so a change another client made before this call is counted.
    std::uint32_t sequence_number();
    // Requests for the data we offer (TARGETS and TIMESTAMP aside) that other clients made and we
    // answered, since this object began; settled with the X server first like sequence_number.
    std::uint32_t data_requests();
    // One representation of the PRIMARY selection (the text selected last, anywhere), only when the
    // X client that created `window` owns it; none otherwise or when the owner refuses the target.
    std::expected<std::optional<SelectionData>, tovi::Error> read_primary_owned_by(std::uint32_t window,
                                                                                   std::string const& target);

    struct Thread;

private:
    std::expected<Thread*, tovi::Error> thread();
    std::unique_ptr<Thread> m_thread;
    std::optional<tovi::Error> m_unavailable;
    bool m_tried = false;
};

}  // namespace tovi::os::lnx
