#pragma once
#include <string>

namespace eng {

// A sound file by its path relative to content/ ("sounds/RifleShot.wav"); empty when unset.
// The loader has checked that the file exists; decoding is the audio layer's business.
struct AudioClipRef {
    std::string path;

    bool IsSet() const { return !path.empty(); }
    explicit operator bool() const { return IsSet(); }
    friend bool operator==(const AudioClipRef&, const AudioClipRef&) = default;
};

}  // namespace eng
