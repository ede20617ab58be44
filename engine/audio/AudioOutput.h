#pragma once
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceHandle.h"
#include "engine/audio/VoicePlacement.h"

namespace eng {

// Where voices sound: the sound device, or nothing. Gains are linear, 0..1. Main thread only.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    // An invalid handle when nothing can sound (no free channel, an undecodable clip, no device).
    // The placement applies from the voice's first sample.
    virtual VoiceHandle Play(const AudioClip& clip, bool loop, float gain, const VoicePlacement& placement) = 0;
    virtual void Stop(VoiceHandle voice) = 0;
    virtual bool IsPlaying(VoiceHandle voice) const = 0;
    virtual void SetGain(VoiceHandle voice, float gain) = 0;
    virtual void SetPlacement(VoiceHandle voice, const VoicePlacement& placement) = 0;

    // Serials unique across every output of the process.
    static uint64_t NextSerial();
};

}  // namespace eng
