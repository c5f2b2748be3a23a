#include "engine/services/store/save_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "platform/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::string envOr(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Creating a file is the only reliable test: root ignores mode bits, and read-only mounts and
// pseudo file systems answer differently to access().
std::string probeWritable(const fs::path& dir) {
    const fs::path probe = dir / fmt::format(".holdfast-write-test-{}", ::getpid());
    const int fd = ::open(probe.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// Makes each missing folder on the way with 0700; folders that exist are not ours to change.
std::string createPrivateFolders(const fs::path& dir) {
    fs::path so_far;
    for (const fs::path& part : dir) {
        so_far /= part;
        if (::mkdir(so_far.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return fmt::format("cannot create the save folder {}: {}", so_far.string(), std::strerror(errno));
    }
    return {};
}

}  // namespace

SaveDirSources SaveDirSources::fromEnvironment(std::string_view explicitDir) {
    SaveDirSources sources{std::string(explicitDir), std::nullopt, envOr("XDG_DATA_HOME"), envOr("HOME")};
    if (const char* env = std::getenv("HOLDFAST_SAVE_DIR")) sources.envSaveDir = env;
    return sources;
}

SaveDirResult chooseSaveDir(const SaveDirSources& sources) {
    SaveDirResult result;
    if (!sources.explicitDir.empty()) {
        result.dir = sources.explicitDir;
    } else if (sources.envSaveDir && sources.envSaveDir->empty()) {
        // An empty value is a mistake in a script, not a wish to play on the player's own progress.
        result.error = "HOLDFAST_SAVE_DIR is set but empty (give a folder, or unset it for the default)";
    } else if (sources.envSaveDir) {
        result.dir = *sources.envSaveDir;
    } else if (!sources.xdgDataHome.empty() && fs::path(sources.xdgDataHome).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
        result.dir = fs::path(sources.xdgDataHome) / "holdfast";
    } else if (!sources.home.empty()) {
        result.dir = fs::path(sources.home) / ".local" / "share" / "holdfast";
    } else {
        result.error = "no save folder: HOME is not set (use --save-dir DIR or HOLDFAST_SAVE_DIR)";
    }
    if (!result.ok()) return result;
    std::error_code ec;
    if (const fs::path absolute = fs::absolute(result.dir, ec); !ec) result.dir = absolute.lexically_normal();
    return result;
}

SaveDirResult resolveSaveDir(const SaveDirSources& sources) {
    SaveDirResult result = chooseSaveDir(sources);
    if (!result.ok()) {
        platform::Log::error("[store] " + result.error);
        return result;
    }

    const std::string shown = result.dir.string();
    const std::string made = createPrivateFolders(result.dir);
    std::error_code statEc;
    if (!fs::is_directory(result.dir, statEc)) {
        result.error =
            !made.empty() ? made : fmt::format("the save folder {} exists but is not a folder", shown);
    } else if (const std::string why = probeWritable(result.dir); !why.empty()) {
        result.error = fmt::format("cannot write in the save folder {}: {}", shown, why);
    }
    if (!result.ok()) platform::Log::error("[store] " + result.error);
    return result;
}

SaveDirResult resolveSaveDir(std::string_view explicitDir) {
    return resolveSaveDir(SaveDirSources::fromEnvironment(explicitDir));
}

std::string createPrivateFile(const fs::path& file) {
    const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    return errno == EEXIST ? std::string() : std::string(std::strerror(errno));
}

}  // namespace engine
