#pragma once
#include <string>

namespace eng {

// An image file by its path relative to content/ ("sprites/Rifleman.png"); empty when unset.
// The loader has checked that the file exists; decoding is the renderer's business.
struct SpriteRef {
    std::string path;

    bool IsSet() const { return !path.empty(); }
    explicit operator bool() const { return IsSet(); }
    friend bool operator==(const SpriteRef&, const SpriteRef&) = default;
};

}  // namespace eng
