/*
 * Hands out sound clips by content path from a cache. A miss reads the file under the content root
 * and stores the outcome, clip or null, so a later request for that path reads nothing.
 */
#include "engine/audio/AudioClipLibrary.h"

#include "engine/core/AppPaths.h"
#include "engine/core/Log.h"

namespace eng {

AudioClipLibrary& AudioClipLibrary::Default() {
    static AudioClipLibrary library(AppPaths::ContentDir());
    return library;
}

AudioClipLibrary::AudioClipLibrary(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

void AudioClipLibrary::SetContentRoot(std::filesystem::path contentRoot) {
    root_ = std::move(contentRoot);
    // Keys are relative to the root, so a kept entry would answer for the old folder's file.
    // Remembered failures go too and get another try.
    clips_.clear();
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Get(const AudioClipRef& ref) {
    return ref.IsSet() ? Get(ref.path) : nullptr;
}

std::shared_ptr<const AudioClip> AudioClipLibrary::Get(const std::string& path) {
    if (path.empty()) return nullptr;
    if (auto it = clips_.find(path); it != clips_.end()) return it->second;
    std::string error;
    std::shared_ptr<const AudioClip> clip = AudioClip::Load(root_ / path, path, &error);
    if (!clip) Log::Error("sound clip '" + path + "' cannot be loaded: " + error);
    clips_.emplace(path, clip);  // a failure is remembered too, so it is reported once
    return clip;
}

}  // namespace eng
