#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "engine/math/Math.h"
#include "engine/scene/SpriteRef.h"

namespace eng {

// GL textures of the sprites the interface draws, read from content/ on first use and kept. Needs
// the GL context current whenever it is used and when it is destroyed.
class UiTextures {
public:
    explicit UiTextures(std::filesystem::path contentRoot);
    ~UiTextures();
    UiTextures(const UiTextures&) = delete;
    UiTextures& operator=(const UiTextures&) = delete;

    // The texture of `sprite`; 0 when it cannot be read (logged once per sprite).
    unsigned Get(const SpriteRef& sprite);
    // Its size in pixels once Get has read it; zero before, or when it cannot be read.
    float2 Size(const SpriteRef& sprite) const;

private:
    std::filesystem::path contentRoot_;
    std::map<std::string, unsigned> textures_;
    std::map<std::string, float2> sizes_;
    std::set<std::string> failed_;
};

}  // namespace eng
