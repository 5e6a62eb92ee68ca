#include "framework/plugins/dialog.h"

#include "framework/plugin_arguments.h"
#include "framework/save_dialog_record.h"

#include <memory>
#include <tuple>

namespace tovi::framework::plugins {

namespace {

template <class T>
using Parsed = std::expected<T, std::string>;

Parsed<MessageDialog::Kind> read_kind(Invoke const& call)
{
    auto kind = optional_text(call.args, call, "kind");
    if (!kind)
        return std::unexpected(kind.error());
    if (!*kind || **kind == "info")
        return MessageDialog::Kind::Info;
    if (**kind == "warning")
        return MessageDialog::Kind::Warning;
    if (**kind == "error")
        return MessageDialog::Kind::Error;
    return std::unexpected(argument_error(call, "kind", "expected one of info, warning, error"));
}

Parsed<MessageDialog> read_message(Invoke const& call, std::string_view command)
{
    // The buttons and the names of their labels, by command.
    auto const [buttons, accept_key, reject_key] =
        command == "ask"       ? std::tuple{MessageDialog::Buttons::YesNo, "yesButtonLabel", "noButtonLabel"}
        : command == "confirm" ? std::tuple{MessageDialog::Buttons::OkCancel, "okButtonLabel", "cancelButtonLabel"}
                               : std::tuple{MessageDialog::Buttons::Ok, "okButtonLabel", ""};
    auto message = text_argument(call, "message");
    if (!message)
        return std::unexpected(message.error());
    auto title = optional_text(call.args, call, "title");
    if (!title)
        return std::unexpected(title.error());
    auto kind = read_kind(call);
    if (!kind)
        return std::unexpected(kind.error());
    auto accept = optional_text(call.args, call, accept_key);
    if (!accept)
        return std::unexpected(accept.error());
    auto reject = *reject_key ? optional_text(call.args, call, reject_key) : Parsed<std::optional<std::string>>{};
    if (!reject)
        return std::unexpected(reject.error());
    return MessageDialog{title->value_or(""), std::move(*message), *kind, buttons,
                         std::move(*accept),  std::move(*reject)};
}

Parsed<std::vector<FileFilter>> read_filters(Json const& options, Invoke const& call)
{
    std::vector<FileFilter> filters;
    auto const found = options.find("filters");
    if (found == options.end() || found->is_null())
        return filters;
    auto const invalid = [&] {
        return std::unexpected(argument_error(call, "options", "filters must be a list of {name, extensions}"));
    };
    if (!found->is_array())
        return invalid();
    for (auto const& entry : *found) {
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("extensions") || !entry["extensions"].is_array())
            return invalid();
        FileFilter filter{entry["name"].get<std::string>(), {}};
        for (auto const& extension : entry["extensions"]) {
            if (!extension.is_string())
                return invalid();
            filter.extensions.push_back(extension.get<std::string>());
        }
        filters.push_back(std::move(filter));
    }
    return filters;
}

Parsed<FileDialog> read_file_dialog(Invoke const& call, FileDialog::Mode mode)
{
    static Json const no_options = Json::object();
    auto const found = call.args.is_object() ? call.args.find("options") : call.args.end();
    bool const given = call.args.is_object() && found != call.args.end() && !found->is_null();
    if (given && !found->is_object())
        return std::unexpected(argument_error(call, "options", "expected a map"));
    auto const& options = given ? *found : no_options;

    auto title = optional_text(options, call, "title");
    if (!title)
        return std::unexpected(title.error());
    auto default_path = optional_text(options, call, "defaultPath");
    if (!default_path)
        return std::unexpected(default_path.error());
    auto multiple = optional_bool(options, call, "multiple");
    if (!multiple)
        return std::unexpected(multiple.error());
    auto directory = optional_bool(options, call, "directory");
    if (!directory)
        return std::unexpected(directory.error());
    auto filters = read_filters(options, call);
    if (!filters)
        return std::unexpected(filters.error());
    bool const opening = mode == FileDialog::Mode::Open;
    return FileDialog{mode,
                      title->value_or(""),
                      std::move(*default_path),
                      std::move(*filters),
                      opening && multiple->value_or(false),
                      opening && directory->value_or(false)};
}

template <class Dialog>
Parsed<DialogRequest> as_request(Parsed<Dialog> parsed)
{
    if (!parsed)
        return std::unexpected(parsed.error());
    return DialogRequest{std::move(*parsed)};
}

}  // namespace

void DialogPlugin::invoke(std::string_view command, Invoke call)
{
    Parsed<DialogRequest> request = std::unexpected(std::string());
    if (command == "message" || command == "ask" || command == "confirm")
        request = as_request(read_message(call, command));
    else if (command == "save" || command == "open")
        request =
            as_request(read_file_dialog(call, command == "save" ? FileDialog::Mode::Save : FileDialog::Mode::Open));
    else
        return Plugin::invoke(command, std::move(call));
    if (!request)
        return call.reject(request.error());

    auto const* file = std::get_if<FileDialog>(&*request);
    auto const file_dialog = file ? std::optional<FileDialog>(*file) : std::nullopt;
    auto answer = [command = std::string(command), file_dialog](DialogAnswer const& answer) -> OrderedJson {
        if (!file_dialog)
            return command == "message" ? OrderedJson(nullptr) : OrderedJson(answer.accepted);
        if (answer.paths.empty())
            return nullptr;
        if (!file_dialog->multiple)
            return answer.paths.front();
        return answer.paths;
    };
    auto const window = call.app.get_window(call.window);
    if (!window)
        return call.resolve(answer(DialogAnswer{}));
    bool const saving = file_dialog && file_dialog->mode == FileDialog::Mode::Save;
    auto record = saving ? call.app.state<SaveDialogRecord>() : nullptr;
    auto shared = std::make_shared<Invoke>(std::move(call));
    window->show_dialog(std::move(*request), [shared, record = std::move(record), answer](DialogAnswer chosen) {
        // A page may write where the user chose to save, and nowhere else.
        if (record)
            for (auto const& path : chosen.paths)
                record->remember(path);
        shared->resolve(answer(chosen));
    });
}

}  // namespace tovi::framework::plugins
