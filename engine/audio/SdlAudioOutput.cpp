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

VoiceHandle SdlAudioOutput::Play(const AudioClip& clip, bool loop, float gain) {
    auto* chunk = static_cast<Mix_Chunk*>(ChunkFor(clip));
    if (!chunk) return {};
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || size_t(channel) >= serials_.size()) return {};
    // The volume goes first so the voice does not start loud for a moment.
    Mix_Volume(channel, MixVolume(gain));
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
    if (Owns(voice)) Mix_Volume(voice.channel, MixVolume(gain));
}

#else

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(std::string* error) {
    if (error) *error = "this build has no SDL2_mixer";
    return nullptr;
}
SdlAudioOutput::~SdlAudioOutput() = default;
void* SdlAudioOutput::ChunkFor(const AudioClip&) { return nullptr; }
VoiceHandle SdlAudioOutput::Play(const AudioClip&, bool, float) { return {}; }
bool SdlAudioOutput::Owns(VoiceHandle) const { return false; }
void SdlAudioOutput::Stop(VoiceHandle) {}
bool SdlAudioOutput::IsPlaying(VoiceHandle) const { return false; }
void SdlAudioOutput::SetGain(VoiceHandle, float) {}

#endif

}  // namespace eng
