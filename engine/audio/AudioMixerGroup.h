#pragma once
#include <cstdint>

namespace eng {

// The mixer group a sound source plays through; each has its own volume under the master.
enum class AudioMixerGroup : int32_t { Music = 0, Effects = 1 };

}  // namespace eng
