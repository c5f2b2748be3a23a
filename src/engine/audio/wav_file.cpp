/*
 * Measures the peak of a sample list and writes the list as a mono 16-bit WAV file. put() emits
 * each header field and sample byte by byte, so the file is the same on any machine.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

namespace engine {

namespace {

// Lowest byte first, as WAV requires: 0x1234 in two bytes is written as 34 12.
void put(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

float peakLevel(const std::vector<float>& samples) {
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

std::string writeWav(const std::filesystem::path& file, const std::vector<float>& samples, int sampleRate) {
    std::ofstream out(file, std::ios::binary);
    if (!out) return file.string() + ": cannot be written";
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out.write("RIFF", 4);
    // Counts what follows this field: 36 header bytes plus the data. 100 samples take 200 bytes,
    // giving 236.
    put(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    put(out, 16, 4);  // format chunk size
    put(out, 1, 2);   // PCM
    put(out, 1, 2);   // mono
    put(out, std::uint32_t(sampleRate), 4);
    put(out, std::uint32_t(sampleRate) * 2, 4);  // bytes per second
    put(out, 2, 2);                              // bytes per frame
    put(out, 16, 2);                             // bits per sample
    out.write("data", 4);
    put(out, dataBytes, 4);
    for (float s : samples) {
        const auto v = std::int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        // Going through uint16_t keeps the two's complement bits: -1.0 becomes -32767, or 0x8001.
        put(out, std::uint16_t(v), 2);
    }
    // Closing flushes the last bytes, so a full disk may show only now; the stream is tested
    // afterwards.
    out.close();
    return out ? std::string() : file.string() + ": writing failed";
}

}  // namespace engine
