// The render-sounds command: writes synthesized sounds of the design data to WAV files and prints
// each one's length and peak level, so they can be listened to and checked for clipping.
#pragma once

#include <string>
#include <vector>

namespace app {

/// What render-sounds was asked for.
struct SoundRenderOptions {
    std::string dataDir;             ///< design data folder (empty: the installed data)
    std::string outDir;              ///< folder the WAV files go to (created when missing)
    std::vector<std::string> names;  ///< clips to render (empty: every clip of sounds.json)
};

/// Renders the clips; 0 when all were written and none clips, 1 when one clips or cannot be
/// written, 2 for a bad sounds file or an unknown name.
int runRenderSounds(const SoundRenderOptions& options);

}  // namespace app
