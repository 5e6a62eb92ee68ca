#pragma once
// "plugin:opener|open_url" {url}: opens a URL in the user's default handler, if the authority's
// scope for the opener admits it. The native side calls open_url directly.
// "plugin:opener|open_path" {path}: opens a folder in the file manager, only when it is one of the
// folders its scope lists (the debug log's), compared after normalisation ("a/./b/" is "a/b").

#include "framework/app.h"
#include "os/shell.h"

namespace tovi::framework::plugins {

class OpenerPlugin final : public Plugin {
public:
    explicit OpenerPlugin(os::Shell& shell) : m_shell(shell) {}
    std::string_view name() const override { return "opener"; }
    void invoke(std::string_view command, Invoke call) override;

    std::expected<void, Error> open_url(std::string_view url) { return m_shell.open_url(url); }

private:
    void open_path(Invoke call);
    os::Shell& m_shell;
};

}  // namespace tovi::framework::plugins
