/*
 * Builds the whole WAV file in memory, header first and then the samples, and writes it in one go.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace soundgen {

bool WriteWav(const std::filesystem::path& file, const Buffer& samples, std::string& error) {
    std::vector<uint8_t> out;
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    // Shifting out the low byte first gives the little-endian order WAV needs on any machine.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    text("RIFF");
    // Counts all that follows this field: 1000 samples give 2000 data bytes and 2036 here.
    u32(36 + dataBytes);
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(SampleRate);
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    text("data");
    u32(dataBytes);
    for (float s : samples) {
        // Clamping comes first so the value fits 16 bits: 1.5 becomes 32767, and -1 becomes
        // -32767.
        const auto v = int16_t(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        u16(uint16_t(v));
    }
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) {
        error = "cannot write " + file.string();
        return false;
    }
    stream.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    if (!stream) {
        error = "cannot write " + file.string();
        return false;
    }
    return true;
}

}  // namespace soundgen
