#include "framework/gtk/dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace tovi::framework::gtk {

namespace {

using Open = OpenDialogs::Open;

GtkMessageType message_type(MessageDialog::Kind kind)
{
    switch (kind) {
    case MessageDialog::Kind::Warning: return GTK_MESSAGE_WARNING;
    case MessageDialog::Kind::Error: return GTK_MESSAGE_ERROR;
    case MessageDialog::Kind::Info: break;
    }
    return GTK_MESSAGE_INFO;
}

void on_message_response(GtkDialog*, gint response, gpointer data)
{
    auto* open = static_cast<Open*>(data);
    open->owner->finish(open, DialogAnswer{response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK, {}});
}

void on_file_response(GtkNativeDialog* native, gint response, gpointer data)
{
    auto* open = static_cast<Open*>(data);
    DialogAnswer answer;
    if (response == GTK_RESPONSE_ACCEPT) {
        auto* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
        for (auto* file = files; file; file = file->next)
            answer.paths.emplace_back(static_cast<char const*>(file->data));
        g_slist_free_full(files, g_free);
        answer.accepted = !answer.paths.empty();
    }
    open->owner->finish(open, std::move(answer));
}

GObject* message_dialog(GtkWindow* parent, MessageDialog const& request)
{
    auto* dialog = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          message_type(request.kind), GTK_BUTTONS_NONE, "%s", request.message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), request.title.c_str());
    auto* box = GTK_DIALOG(dialog);
    auto const label = [](std::optional<std::string> const& given, char const* fallback) {
        return given ? given->c_str() : fallback;
    };
    switch (request.buttons) {
    case MessageDialog::Buttons::Ok:
        gtk_dialog_add_button(box, label(request.accept_label, "OK"), GTK_RESPONSE_OK);
        break;
    case MessageDialog::Buttons::YesNo:
        gtk_dialog_add_button(box, label(request.reject_label, "No"), GTK_RESPONSE_NO);
        gtk_dialog_add_button(box, label(request.accept_label, "Yes"), GTK_RESPONSE_YES);
        break;
    case MessageDialog::Buttons::OkCancel:
        gtk_dialog_add_button(box, label(request.reject_label, "Cancel"), GTK_RESPONSE_CANCEL);
        gtk_dialog_add_button(box, label(request.accept_label, "OK"), GTK_RESPONSE_OK);
        break;
    }
    return G_OBJECT(dialog);
}

GObject* file_dialog(GtkWindow* parent, FileDialog const& request)
{
    bool const saving = request.mode == FileDialog::Mode::Save;
    auto const action = saving              ? GTK_FILE_CHOOSER_ACTION_SAVE
                        : request.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
    auto* native = gtk_file_chooser_native_new(request.title.c_str(), parent, action, nullptr, nullptr);
    auto* chooser = GTK_FILE_CHOOSER(native);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), TRUE);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, saving);
    gtk_file_chooser_set_select_multiple(chooser, !saving && request.multiple);
    for (auto const& filter : request.filters) {
        auto* patterns = gtk_file_filter_new();
        gtk_file_filter_set_name(patterns, filter.name.c_str());
        for (auto const& extension : filter.extensions)
            gtk_file_filter_add_pattern(patterns, ("*." + extension).c_str());
        gtk_file_chooser_add_filter(chooser, patterns);
    }
    if (request.default_path && !request.default_path->empty()) {
        auto const& path = *request.default_path;
        if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
            gtk_file_chooser_set_current_folder(chooser, path.c_str());
        } else if (saving) {
            // A bare name only proposes the name; a path also opens its folder.
            auto* folder = g_path_get_dirname(path.c_str());
            auto* name = g_path_get_basename(path.c_str());
            if (path.find('/') != std::string::npos)
                gtk_file_chooser_set_current_folder(chooser, folder);
            gtk_file_chooser_set_current_name(chooser, name);
            g_free(folder);
            g_free(name);
        } else {
            gtk_file_chooser_set_filename(chooser, path.c_str());
        }
    }
    return G_OBJECT(native);
}

}  // namespace

void OpenDialogs::show(std::string label, GtkWindow* parent, DialogRequest request,
                       std::function<void(DialogAnswer)> done)
{
    bool const native = std::holds_alternative<FileDialog>(request);
    auto* dialog = native ? file_dialog(parent, std::get<FileDialog>(request))
                          : message_dialog(parent, std::get<MessageDialog>(request));
    auto& open =
        *m_open.emplace_back(std::make_unique<Open>(Open{this, std::move(label), dialog, native, std::move(done)}));
    if (native) {
        g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), &open);
        gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    } else {
        g_signal_connect(dialog, "response", G_CALLBACK(on_message_response), &open);
        gtk_widget_show(GTK_WIDGET(dialog));
    }
}

std::unique_ptr<Open> OpenDialogs::take(Open* open)
{
    auto const found = std::ranges::find_if(m_open, [&](auto const& entry) { return entry.get() == open; });
    if (found == m_open.end())
        return nullptr;
    auto taken = std::move(*found);
    m_open.erase(found);
    g_signal_handlers_disconnect_by_data(taken->dialog, taken.get());
    if (taken->native) {
        gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(taken->dialog));
        g_object_unref(taken->dialog);
    } else {
        gtk_widget_destroy(GTK_WIDGET(taken->dialog));
    }
    return taken;
}

void OpenDialogs::finish(Open* open, DialogAnswer answer)
{
    if (auto taken = take(open))
        taken->done(std::move(answer));
}

void OpenDialogs::close_for(std::string_view label)
{
    std::vector<Open*> closing;
    for (auto const& open : m_open)
        if (open->label == label)
            closing.push_back(open.get());
    for (auto* open : closing)
        finish(open, DialogAnswer{});
}

void OpenDialogs::close_all()
{
    while (!m_open.empty())
        take(m_open.front().get());
}

}  // namespace tovi::framework::gtk
