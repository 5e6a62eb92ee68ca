#include "framework/host.h"

#include <fmt/format.h>

namespace tovi::framework {

std::string describe(WindowOp const& operation)
{
    struct Describe {
        std::string operator()(op::Show const& o) const { return o.held ? "show held" : "show"; }
        std::string operator()(op::Hide const&) const { return "hide"; }
        std::string operator()(op::SetFocus const&) const { return "set_focus"; }
        std::string operator()(op::Unminimize const&) const { return "unminimize"; }
        std::string operator()(op::Minimize const&) const { return "minimize"; }
        std::string operator()(op::Maximize const&) const { return "maximize"; }
        std::string operator()(op::Unmaximize const&) const { return "unmaximize"; }
        std::string operator()(op::StartDragging const&) const { return "start_dragging"; }
        std::string operator()(op::SetAlwaysOnTop const& o) const { return fmt::format("set_always_on_top {}", o.on); }
        std::string operator()(op::SetSize const& o) const
        {
            return fmt::format("set_size {}x{}", o.size.width, o.size.height);
        }
        std::string operator()(op::SetPosition const& o) const
        {
            return fmt::format("set_position {},{}", o.position.x, o.position.y);
        }
        std::string operator()(op::SetIgnoreCursorEvents const& o) const
        {
            return fmt::format("set_ignore_cursor_events {}", o.ignore);
        }
        std::string operator()(op::SetFocusable const& o) const { return fmt::format("set_focusable {}", o.focusable); }
        std::string operator()(op::Eval const& o) const { return "eval " + o.script; }
        std::string operator()(op::Destroy const&) const { return "destroy"; }
    };
    return std::visit(Describe{}, operation);
}

std::string const& dialog_title(DialogRequest const& request)
{
    return std::visit([](auto const& dialog) -> std::string const& { return dialog.title; }, request);
}

}  // namespace tovi::framework
