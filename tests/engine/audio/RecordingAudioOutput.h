#pragma once
// An audio output for tests: records every voice it is asked to play, and a voice sounds until
// the test ends it (Finish) or it is stopped, so that "still playing" needs no clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioOutput.h"

namespace audiotest {

class RecordingAudioOutput final : public eng::AudioOutput {
public:
    struct Voice {
        eng::VoiceHandle handle;
        std::string clip;
        bool loop = false;
        float gain = 0;
        bool playing = true;
        eng::VoicePlacement placement;
    };
    std::vector<Voice> voices;  // in the order they were started

    eng::VoiceHandle Play(const eng::AudioClip& clip, bool loop, float gain, const eng::VoicePlacement& placement) override {
        eng::VoiceHandle h{int32_t(voices.size()), NextSerial()};
        voices.push_back({h, clip.Name(), loop, gain, true, placement});
        return h;
    }
    void Stop(eng::VoiceHandle voice) override {
        if (Voice* v = Find(voice)) v->playing = false;
    }
    bool IsPlaying(eng::VoiceHandle voice) const override {
        const Voice* v = const_cast<RecordingAudioOutput*>(this)->Find(voice);
        return v && v->playing;
    }
    void SetGain(eng::VoiceHandle voice, float gain) override {
        if (Voice* v = Find(voice)) v->gain = gain;
    }
    void SetPlacement(eng::VoiceHandle voice, const eng::VoicePlacement& placement) override {
        if (Voice* v = Find(voice)) v->placement = placement;
    }

    // The clip came to its end.
    void Finish(eng::VoiceHandle voice) { Stop(voice); }
    void FinishAll() {
        for (Voice& v : voices) v.playing = false;
    }
    int Playing() const {
        int n = 0;
        for (const Voice& v : voices) n += v.playing ? 1 : 0;
        return n;
    }
    std::vector<std::string> PlayedClips() const {
        std::vector<std::string> out;
        for (const Voice& v : voices) out.push_back(v.clip);
        return out;
    }

private:
    Voice* Find(eng::VoiceHandle voice) {
        if (voice.channel < 0 || size_t(voice.channel) >= voices.size()) return nullptr;
        Voice& v = voices[size_t(voice.channel)];
        return v.handle == voice ? &v : nullptr;
    }
};

// A mono PCM WAV file around `data`, samples of `bits` bits at `rate` a second.
inline std::vector<uint8_t> MonoWav(const std::vector<uint8_t>& data, uint16_t bits, uint32_t rate) {
    std::vector<uint8_t> out;
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    const uint16_t block = uint16_t(bits / 8);
    text("RIFF");
    u32(36 + uint32_t(data.size()));
    text("WAVE");
    text("fmt ");
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * block);  // bytes per second
    u16(block);
    u16(bits);
    text("data");
    u32(uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A WAV file of silence: 8-bit mono PCM.
inline std::vector<uint8_t> SilentWav(float seconds, uint32_t rate = 8000) {
    return MonoWav(std::vector<uint8_t>(uint32_t(seconds * float(rate)), uint8_t(128)), 8, rate);
}

inline std::shared_ptr<const eng::AudioClip> Clip(const std::string& name, float seconds = 1.0f) {
    std::string error;
    auto clip = eng::AudioClip::FromWav(SilentWav(seconds), name, &error);
    if (!clip) ADD_FAILURE() << "test clip: " << error;
    return clip;
}

}  // namespace audiotest
