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

/// Creates `file` empty and readable by its owner alone (0600) unless it exists already (then it is
/// left as it is). Returns an empty string, or why the file could not be made.
std::string createPrivateFile(const std::filesystem::path& file);

}  // namespace engine
