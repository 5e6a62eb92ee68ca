#pragma once
// The dialogs a page (or the native code) can ask for: a message box or a question with two
// buttons, and a file chooser for saving or opening. The host shows them transient for a window and
// answers when the user closes them; nothing waits for that in a nested loop.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovi::framework {

struct MessageDialog {
    enum class Kind { Info, Warning, Error };
    enum class Buttons { Ok, YesNo, OkCancel };
    std::string title;
    std::string message;
    Kind kind = Kind::Info;
    Buttons buttons = Buttons::Ok;
    std::optional<std::string> accept_label;  // OK or Yes
    std::optional<std::string> reject_label;  // Cancel or No
};

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot: "txt"
};

struct FileDialog {
    enum class Mode { Save, Open };
    Mode mode = Mode::Save;
    std::string title;
    std::optional<std::string> default_path;
    std::vector<FileFilter> filters;
    bool multiple = false;   // open: several files
    bool directory = false;  // open: folders instead of files
};

using DialogRequest = std::variant<MessageDialog, FileDialog>;

// What the user did. A question: whether the accepting button closed it. A file dialog: the chosen
// paths, none when cancelled. A dialog whose window went away first answers the default.
struct DialogAnswer {
    bool accepted = false;
    std::vector<std::string> paths;
};

std::string const& dialog_title(DialogRequest const& request);

}  // namespace tovi::framework
