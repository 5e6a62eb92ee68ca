#pragma once
// "plugin:dialog|message/ask/confirm/save/open": native dialogs for pages, transient for the calling
// window. Each call is answered when the user closes its dialog; meanwhile the main loop goes on.
//   message {message, title, kind, okButtonLabel}                       -> null
//   ask     {message, title, kind, yesButtonLabel, noButtonLabel}        -> true for yes
//   confirm {message, title, kind, okButtonLabel, cancelButtonLabel}     -> true for OK
//   save    {options: {defaultPath, filters: [{name, extensions}], title}} -> the path, or null
//   open    {options: {multiple, directory, filters, defaultPath, title}} -> a path, a list, or null
// A window gone before its dialog is answered answers null (false for a question). Every path save
// answers is remembered in the managed SaveDialogRecord, so that a page may write exactly there.

#include "framework/app.h"

namespace tovi::framework::plugins {

class DialogPlugin final : public Plugin {
public:
    std::string_view name() const override { return "dialog"; }
    void invoke(std::string_view command, Invoke call) override;
};

}  // namespace tovi::framework::plugins
