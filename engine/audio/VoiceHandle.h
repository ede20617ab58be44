#pragma once
#include <cstdint>

namespace eng {

// One playing of a clip on an output. The serial tells a voice from later ones on the same
// channel, so a handle whose sound has ended never controls another.
struct VoiceHandle {
    int32_t channel = -1;
    uint64_t serial = 0;

    bool IsValid() const { return channel >= 0; }
    friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

}  // namespace eng
