#pragma once
#include "engine/audio/AudioOutput.h"

namespace eng {

// Used when no sound device is open: nothing plays and nothing is ever playing.
class SilentAudioOutput final : public AudioOutput {
public:
    VoiceHandle Play(const AudioClip&, bool, float, const VoicePlacement&) override { return {}; }
    void Stop(VoiceHandle) override {}
    bool IsPlaying(VoiceHandle) const override { return false; }
    void SetGain(VoiceHandle, float) override {}
    void SetPlacement(VoiceHandle, const VoicePlacement&) override {}
};

}  // namespace eng
