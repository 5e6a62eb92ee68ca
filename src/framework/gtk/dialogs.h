#pragma once
// The gtk host's dialogs: GtkMessageDialog for messages and questions, GtkFileChooserNative for
// saving and opening, each transient for its window and shown without a nested main loop; the
// answer comes from the "response" signal. Main thread only.

#include "framework/dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

typedef struct _GtkWindow GtkWindow;
typedef struct _GObject GObject;

namespace tovi::framework::gtk {

class OpenDialogs {
public:
    OpenDialogs() = default;
    OpenDialogs(OpenDialogs const&) = delete;
    OpenDialogs& operator=(OpenDialogs const&) = delete;
    ~OpenDialogs() { close_all(); }

    void show(std::string label, GtkWindow* parent, DialogRequest request, std::function<void(DialogAnswer)> done);
    // The window goes away: its dialogs close and answer the default.
    void close_for(std::string_view label);
    // The host ends: every dialog closes unanswered (their callers reject on their own).
    void close_all();

    struct Open {
        OpenDialogs* owner;
        std::string label;
        GObject* dialog;
        bool native;
        std::function<void(DialogAnswer)> done;
    };
    // Called by the response handlers.
    void finish(Open* open, DialogAnswer answer);

private:
    std::unique_ptr<Open> take(Open* open);
    std::vector<std::unique_ptr<Open>> m_open;
};

}  // namespace tovi::framework::gtk
