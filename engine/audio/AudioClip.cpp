/*
 * Makes clips from WAV data. Load reads a file whole and hands the bytes to FromWav, which decodes
 * them once to check them and measure their length, then keeps the undecoded bytes. Failure gives
 * null and, if asked for, a reason; without SDL2_mixer FromWav always fails.
 */
#include "engine/audio/AudioClip.h"

#include <atomic>
#include <fstream>
#include <iterator>

#if BATTLE_HAS_SDL2_MIXER
#include <SDL.h>
#endif

namespace eng {

namespace {
// Atomic so that clips made on different threads get different ids; counting starts at 1.
std::atomic<uint64_t> nextClipId{1};
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::filesystem::path& file, std::string name, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string reason;
    auto clip = FromWav(std::move(bytes), std::move(name), &reason);
    if (!clip && error) *error = file.string() + ": " + reason;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::vector<uint8_t> bytes, std::string name, std::string* error) {
#if BATTLE_HAS_SDL2_MIXER
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    // The 1 makes SDL close rw, on failure too.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &spec, &samples, &length)) {
        if (error) *error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return nullptr;
    }
    SDL_FreeWAV(samples);
    const int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->name_ = std::move(name);
    clip->bytes_ = std::move(bytes);
    // 16-bit stereo has 4 bytes a frame, so 176400 bytes at 44100 Hz last 1 second.
    clip->length_ = frameBytes > 0 && spec.freq > 0 ? float(double(length) / frameBytes / spec.freq) : 0.0f;
    clip->id_ = nextClipId++;
    return clip;
#else
    if (error) *error = "this build has no sound support";
    return nullptr;
#endif
}

}  // namespace eng
