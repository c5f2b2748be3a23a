#include "app/output_guard.h"

#include <sys/stat.h>

#include <cstdio>
#include <optional>

#include "engine/services/desktop/analytics_desktop.h"
#include "engine/services/desktop/notifications_desktop.h"
#include "engine/services/store/save_dir.h"
#include "engine/services/store/sqlite_settings_store.h"

namespace app {

namespace fs = std::filesystem;

namespace {

struct FileIdentity {
    dev_t device;
    ino_t inode;
    bool operator==(const FileIdentity&) const = default;
};

// Of the file a path names, links followed.
std::optional<FileIdentity> identityOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

// Where a write to `path` makes its file: through links, also those whose target is not made yet.
fs::path landingPlace(fs::path path) {
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(path, ec); ++hops) {
        const fs::path to = fs::read_symlink(path, ec);
        if (ec) break;
        path = to.is_absolute() ? to : path.parent_path() / to;
    }
    return path;
}

}  // namespace

bool isGameFileName(std::string_view name) {
    // The store's name starts the name of everything kept beside it: -wal, -shm, -journal and the
    // damaged copies moved aside.
    const std::string_view store = engine::SqliteSettingsStore::FileName;
    const std::string_view schedule = engine::DesktopNotificationService::FileName;
    return name.starts_with(store) || name == engine::SaveDirLock::FileName ||
           name == engine::DesktopAnalyticsService::FileName ||
           (name.starts_with(schedule) &&
            (name.size() == schedule.size() || name.substr(schedule.size()) == ".damaged"));
}

std::string gameFileAt(const fs::path& target, const fs::path& saveDir) {
    std::error_code ec;
    if (!fs::is_directory(saveDir, ec)) return "";
    if (const std::optional<FileIdentity> id = identityOf(target)) {
        // An existing file: by identity, whatever the path (links, "..", a hard link) it is named by.
        for (auto it = fs::directory_iterator(saveDir, ec); !ec && it != fs::directory_iterator();
             it.increment(ec)) {
            const fs::path& file = it->path();
            if (isGameFileName(file.filename().string()) && identityOf(file) == id) return file.string();
        }
        return "";
    }
    // Not made yet: by the folder it would be made in and its name.
    const fs::path place = landingPlace(target);
    const fs::path folder = place.parent_path().empty() ? fs::path(".") : place.parent_path();
    const std::optional<FileIdentity> folderId = identityOf(folder);
    if (folderId && folderId == identityOf(saveDir) && isGameFileName(place.filename().string()))
        return (saveDir / place.filename()).string();
    return "";
}

bool outputOutsideSaveFiles(std::string_view option, const fs::path& target, const fs::path& saveDir) {
    const std::string file = gameFileAt(target, saveDir);
    if (file.empty()) return true;
    std::fprintf(stderr,
                 "holdfast: %.*s %s: expected a file of your own, found the game's own %s in the save "
                 "folder (writing there would destroy progress)\n",
                 int(option.size()), option.data(), target.string().c_str(), file.c_str());
    return false;
}

}  // namespace app
