// Where the player's progress lives: the save folder, how it is chosen, and the files the game makes
// in it, which are the player's own (folders 0700, files 0600 when the game creates them).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// Where the save folder may come from, most preferred first.
struct SaveDirSources {
    std::string explicitDir;  ///< --save-dir (empty when not given; the command line refuses "")
    std::optional<std::string> envSaveDir;  ///< HOLDFAST_SAVE_DIR (unset: nullopt; set but empty is refused)
    std::string xdgDataHome;                ///< XDG_DATA_HOME (ignored unless absolute)
    std::string home;                       ///< HOME

    /// The given --save-dir plus the process environment.
    static SaveDirSources fromEnvironment(std::string_view explicitDir);
};

/// A save folder that exists and can be written, or why there is none.
struct SaveDirResult {
    std::filesystem::path dir;  ///< the folder (also set on failure: the one that was tried)
    std::string error;          ///< empty on success; otherwise names the folder and the reason
    /// True when the folder is usable.
    bool ok() const { return error.empty(); }
};

/// Which folder resolveSaveDir() would use, made absolute, without creating or checking anything.
SaveDirResult chooseSaveDir(const SaveDirSources& sources);

/// Picks the save folder (explicit > HOLDFAST_SAVE_DIR > $XDG_DATA_HOME/holdfast >
/// ~/.local/share/holdfast), creates what is missing of it (0700) and checks that a file can be
/// created in it. A folder that already exists keeps its mode.
SaveDirResult resolveSaveDir(const SaveDirSources& sources);

/// resolveSaveDir() over the process environment.
SaveDirResult resolveSaveDir(std::string_view explicitDir = {});

/// The save folder held by this copy of the game: an exclusive `flock` on a lock file of its own in the
/// folder (0600), so that a second copy started on the same folder is refused instead of answering
/// from what it loaded at start. The operating system drops the lock when the game ends or dies; the
/// lock file itself stays. Copies made with fork() share the lock, and closing one of them keeps it.
class SaveDirLock {
  public:
    /// Name of the lock file inside the save folder.
    static constexpr std::string_view FileName = "holdfast.lock";

    SaveDirLock() = default;
    ~SaveDirLock();
    SaveDirLock(SaveDirLock&& other) noexcept;
    SaveDirLock& operator=(SaveDirLock&& other) noexcept;
    SaveDirLock(const SaveDirLock&) = delete;
    SaveDirLock& operator=(const SaveDirLock&) = delete;

    /// Takes the lock of `dir` without waiting. Returns an empty string, or why not: another copy
    /// holds it ("... is in use by another copy of the game"), or the lock file cannot be made.
    std::string take(const std::filesystem::path& dir);
    /// True while the lock is held.
    bool held() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

/// Creates `file` empty and readable by its owner alone (0600) unless it exists already (then it is
/// left as it is). Returns an empty string, or why the file could not be made.
std::string createPrivateFile(const std::filesystem::path& file);

}  // namespace engine
