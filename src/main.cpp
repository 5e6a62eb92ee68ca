// The real program: the GTK/WebKitGTK host on Linux services.

#include "log/debug_log.h"
#include "os/linux/known_folders.h"

int main()
{
    os::lnx::KnownFolders folders;
    tovi::log::init_debug_log({
        .local_app_data = folders.folder(os::KnownFolder::LocalAppData),
        .executable = folders.executable_path(),
        .profile = folders.folder(os::KnownFolder::Profile),
        .temp = folders.folder(os::KnownFolder::Temp).value_or("/tmp"),
        .working_dir = folders.working_directory(),
    });
    tovi::debug_log("[App] Starting");
    tovi::debug_log("[App] Exiting");
    tovi::log::flush_debug_log();
    return 0;
}
