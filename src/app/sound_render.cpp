/*
 * Renders sounds from the data's sounds.json to WAV files and prints the length and peak level of
 * each. Names are all checked before the first file is written, so an unknown one ends the run
 * with 2 and no output. Later problems are gathered in `status`, and the remaining sounds are
 * still rendered.
 */
#include "app/sound_render.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/game_launch.h"
#include "engine/audio/bank.h"
#include "engine/audio/wav_file.h"

namespace app {

namespace fs = std::filesystem;

int runRenderSounds(const SoundRenderOptions& options) {
    const fs::path dataDir =
        options.dataDir.empty() ? fs::path(installedDataDir()) : fs::path(options.dataDir);
    engine::AudioBank bank;
    if (const auto r = bank.loadFile(dataDir / "sounds.json"); !r.ok()) {
        std::fprintf(stderr, "holdfast: %s\n", r.error.c_str());
        return 2;
    }
    const std::vector<std::string> names = options.names.empty() ? bank.names() : options.names;
    for (const std::string& name : names)
        if (!bank.clip(name)) {
            std::fprintf(stderr, "holdfast: %s: no sound \"%s\" (expected one of the names in it)\n",
                         (dataDir / "sounds.json").string().c_str(), name.c_str());
            return 2;
        }
    std::error_code ec;
    fs::create_directories(options.outDir, ec);
    int status = 0;
    for (const std::string& name : names) {
        // Used without a null test, because the loop above has already found a clip for each name.
        const platform::AudioClipRef clip = bank.clip(name);
        const std::vector<float>& samples = clip->samples();
        const fs::path file = fs::path(options.outDir) / (name + ".wav");
        if (const std::string error = engine::writeWav(file, samples, platform::AudioClip::SampleRate);
            !error.empty()) {
            std::fprintf(stderr, "holdfast: %s\n", error.c_str());
            status = 1;
            continue;
        }
        const float peak = engine::peakLevel(samples);
        // A peak of exactly 1.0, which is 0 dBFS, already counts as clipping. The file is kept,
        // but the run returns 1.
        const bool clips = peak >= 1.0f;
        if (clips) status = 1;
        // The level is 20 * log10(peak), so a peak of 0.5 prints as -6.0; silence prints as minus
        // infinity without taking the logarithm of zero.
        std::printf("%-12s %7.3f s  peak %.3f (%6.1f dBFS)%s  %s\n", name.c_str(), double(clip->length()),
                    double(peak), peak > 0 ? 20.0 * std::log10(double(peak)) : -INFINITY,
                    clips ? "  CLIPS" : "", file.string().c_str());
    }
    return status;
}

}  // namespace app
