#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioOutput.h"

namespace eng {

// The sound device through SDL_mixer: one mixer channel per voice, its gain applied as a float
// by an effect of the channel and its place by the channel's position effect.
class SdlAudioOutput final : public AudioOutput {
public:
    static constexpr int Channels = 64;

    // Null, with the reason in `error`, when no device opens (SDL_AUDIODRIVER picks the driver;
    // "dummy" gives a device that plays into nothing).
    static std::unique_ptr<SdlAudioOutput> Open(std::string* error);
    ~SdlAudioOutput() override;
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    VoiceHandle Play(const AudioClip& clip, bool loop, float gain, const VoicePlacement& placement) override;
    void Stop(VoiceHandle voice) override;
    bool IsPlaying(VoiceHandle voice) const override;
    void SetGain(VoiceHandle voice, float gain) override;
    // Through SDL_mixer's position effect (Mix_SetPosition): pan and distance attenuation.
    void SetPlacement(VoiceHandle voice, const VoicePlacement& placement) override;

    // A channel's gain: the target set here, and what the mixing thread last applied. Both are
    // atomic: a new voice resets `applied` on this thread while the mixing thread may still be
    // finishing the channel's last buffer.
    struct ChannelGain {
        std::atomic<float> target{1.0f};
        std::atomic<float> applied{1.0f};
    };

private:
    SdlAudioOutput() = default;
    bool Owns(VoiceHandle voice) const;
    void SetChannelGain(int channel, float gain);
    void* ChunkFor(const AudioClip& clip);

    std::vector<uint64_t> serials_;                // by channel: the voice last started there
    std::unordered_map<uint64_t, void*> chunks_;   // decoded clips by clip id
    std::unique_ptr<ChannelGain[]> gains_;         // by channel, read by the mixing thread
    bool floatGain_ = false;                       // 16-bit output: gains applied as floats
};

}  // namespace eng
