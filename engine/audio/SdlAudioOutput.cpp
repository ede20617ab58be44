#include "engine/audio/SdlAudioOutput.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if BATTLE_HAS_SDL2_MIXER
#include <SDL.h>
#include <SDL_mixer.h>
#endif

namespace eng {

uint64_t AudioOutput::NextSerial() {
    static std::atomic<uint64_t> next{1};
    return next++;
}

#if BATTLE_HAS_SDL2_MIXER

namespace {
int MixVolume(float gain) {
    if (!(gain > 0)) return 0;
    return int(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
}

// A voice's gain as a float on its samples: the channel volume has only 128 steps, which puts
// a stored volume of 0.1 at -20.6 dB instead of -20 and low slider settings further off. A
// change glides over one buffer, so turning a booming voice down does not click.
void ApplyGain(int, void* stream, int length, void* state) {
    auto& gain = *static_cast<SdlAudioOutput::ChannelGain*>(state);
    const float target = gain.target.load(std::memory_order_relaxed);
    const float from = gain.applied.exchange(target, std::memory_order_relaxed);
    if (from == 1.0f && target == 1.0f) return;
    auto* samples = static_cast<Sint16*>(stream);
    const int n = length / 2;
    const float step = (target - from) / float(std::max(n, 1));
    for (int i = 0; i < n; ++i) {
        const float g = from + step * float(i + 1);
        samples[i] = Sint16(std::clamp(std::lround(float(samples[i]) * g), -32768L, 32767L));
    }
}

// A centred placement takes the effect off the channel (SDL_mixer's rule for angle and
// distance 0), so a channel reused by a click does not keep the last shot's pan.
void Place(int channel, const VoicePlacement& p) {
    const float wrapped = p.angle - 360.0f * std::floor(p.angle / 360.0f);
    const auto angle = Sint16(std::lround(wrapped) % 360);
    const auto distance = Uint8(std::lround(std::clamp(p.distance, 0.0f, 1.0f) * 255.0f));
    Mix_SetPosition(channel, angle, distance);
}
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto output = std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput());
    int channels = Mix_AllocateChannels(Channels);
    output->serials_.assign(size_t(std::max(channels, 0)), 0);
    output->gains_ = std::make_unique<ChannelGain[]>(output->serials_.size());
    int frequency = 0, outputChannels = 0;
    Uint16 format = 0;
    output->floatGain_ = Mix_QuerySpec(&frequency, &format, &outputChannels) && format == AUDIO_S16SYS;
    return output;
}

SdlAudioOutput::~SdlAudioOutput() {
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : chunks_) Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk));
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void* SdlAudioOutput::ChunkFor(const AudioClip& clip) {
    if (auto it = chunks_.find(clip.Id()); it != chunks_.end()) return it->second;
    const auto& bytes = clip.Bytes();
    Mix_Chunk* chunk = nullptr;
    if (SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()))) chunk = Mix_LoadWAV_RW(rw, 1);
    // A clip the device cannot take stays silent; remembered so it is not decoded again.
    chunks_.emplace(clip.Id(), chunk);
    return chunk;
}

VoiceHandle SdlAudioOutput::Play(const AudioClip& clip, bool loop, float gain, const VoicePlacement& placement) {
    auto* chunk = static_cast<Mix_Chunk*>(ChunkFor(clip));
    if (!chunk) return {};
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || size_t(channel) >= serials_.size()) return {};
    // Volume and placement go first so the voice does not start loud or centred for a moment.
    // A channel's effects end with its voice, so each voice registers its own.
    SetChannelGain(channel, gain);
    if (floatGain_) {
        // A new voice starts at its gain; the channel's mixing is idle until it plays.
        gains_[size_t(channel)].applied.store(gains_[size_t(channel)].target.load(std::memory_order_relaxed),
                                              std::memory_order_relaxed);
        Mix_RegisterEffect(channel, ApplyGain, nullptr, &gains_[size_t(channel)]);
    }
    Place(channel, placement);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) return {};
    VoiceHandle voice{channel, NextSerial()};
    serials_[size_t(channel)] = voice.serial;
    return voice;
}

bool SdlAudioOutput::Owns(VoiceHandle voice) const {
    return voice.IsValid() && size_t(voice.channel) < serials_.size() && serials_[size_t(voice.channel)] == voice.serial;
}

void SdlAudioOutput::Stop(VoiceHandle voice) {
    if (Owns(voice)) Mix_HaltChannel(voice.channel);
}

bool SdlAudioOutput::IsPlaying(VoiceHandle voice) const { return Owns(voice) && Mix_Playing(voice.channel) != 0; }

void SdlAudioOutput::SetGain(VoiceHandle voice, float gain) {
    if (Owns(voice)) SetChannelGain(voice.channel, gain);
}

void SdlAudioOutput::SetChannelGain(int channel, float gain) {
    if (!floatGain_) {
        Mix_Volume(channel, MixVolume(gain));
        return;
    }
    Mix_Volume(channel, MIX_MAX_VOLUME);
    gains_[size_t(channel)].target.store(gain > 0 ? std::min(gain, 1.0f) : 0.0f, std::memory_order_relaxed);
}

void SdlAudioOutput::SetPlacement(VoiceHandle voice, const VoicePlacement& placement) {
    if (Owns(voice)) Place(voice.channel, placement);
}

#else

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
    if (error) *error = "this build has no SDL2_mixer";
    return nullptr;
}
SdlAudioOutput::~SdlAudioOutput() = default;
void* SdlAudioOutput::ChunkFor(const AudioClip&) { return nullptr; }
VoiceHandle SdlAudioOutput::Play(const AudioClip&, bool, float, const VoicePlacement&) { return {}; }
bool SdlAudioOutput::Owns(VoiceHandle) const { return false; }
void SdlAudioOutput::Stop(VoiceHandle) {}
bool SdlAudioOutput::IsPlaying(VoiceHandle) const { return false; }
void SdlAudioOutput::SetGain(VoiceHandle, float) {}
void SdlAudioOutput::SetChannelGain(int, float) {}
void SdlAudioOutput::SetPlacement(VoiceHandle, const VoicePlacement&) {}

#endif

}  // namespace eng
