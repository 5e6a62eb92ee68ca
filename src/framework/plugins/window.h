#pragma once
// "plugin:window|<command>" {label}: a page acts on any window named by its label (the authority
// decides which page may call which command). Like every plugin invoke, on the main thread.
//   get_all_windows            -> the labels of the windows that exist
//   is_visible                 -> bool
//   show, hide, center, set_focus, unminimize, minimize, maximize, toggle_maximize,
//   start_dragging             -> null
//   close                      -> null; a close request, as the window's close button makes

#include "framework/app.h"

namespace tovi::framework::plugins {

class WindowPlugin final : public Plugin {
public:
    std::string_view name() const override { return "window"; }
    void invoke(std::string_view command, Invoke call) override;
};

}  // namespace tovi::framework::plugins
