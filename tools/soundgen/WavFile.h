#pragma once
#include <filesystem>
#include <string>

#include "Dsp.h"

namespace soundgen {

// Writes 16-bit mono PCM at SampleRate; samples beyond full scale are clipped. False, with the
// reason in `error`, when the file cannot be written.
bool WriteWav(const std::filesystem::path& file, const Buffer& samples, std::string& error);

}  // namespace soundgen
