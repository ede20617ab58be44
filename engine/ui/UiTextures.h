#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>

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

private:
    std::filesystem::path contentRoot_;
    std::map<std::string, unsigned> textures_;
    std::set<std::string> failed_;
};

}  // namespace eng
