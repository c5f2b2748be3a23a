// Files a run writes where the command line says (a dump, screenshots, a report) must never replace a
// file the game keeps in its save folder: the store and everything beside it (its companions, damaged
// copies), the folder's lock, the analytics log and the notification schedule.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace app {

/// Whether a file of this name in the save folder is one of the game's own.
bool isGameFileName(std::string_view name);

/// The game's own file in `saveDir` that writing `target` would replace, or "" when none: the same file
/// (device and inode) when `target` exists, else the same name in the same folder once symbolic links
/// are followed.
std::string gameFileAt(const std::filesystem::path& target, const std::filesystem::path& saveDir);

/// Prints "holdfast: OPTION TARGET: ..." and returns false when `target` is one of the game's files.
bool outputOutsideSaveFiles(std::string_view option, const std::filesystem::path& target,
                            const std::filesystem::path& saveDir);

}  // namespace app
