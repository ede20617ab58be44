/*
 * Loads sprite images from disk into GL textures on first request and hands out the cached name
 * afterwards. Get fills the texture and size maps together under the sprite's path, so Size only
 * answers for a sprite that Get has already loaded. A path that fails to load is remembered too,
 * and the textures live until the destructor deletes them.
 */
#include "engine/ui/UiTextures.h"

#include <epoxy/gl.h>
#include <stb/stb_image.h>

#include "engine/core/Log.h"

namespace eng {

UiTextures::UiTextures(std::filesystem::path contentRoot) : contentRoot_(std::move(contentRoot)) {}

UiTextures::~UiTextures() {
    for (auto& [path, texture] : textures_) {
        GLuint name = texture;
        glDeleteTextures(1, &name);
    }
}

unsigned UiTextures::Get(const SpriteRef& sprite) {
    if (!sprite) return 0;
    if (auto it = textures_.find(sprite.path); it != textures_.end()) return it->second;
    // A failed path is not tried again, so a missing file costs one disk read and one log line,
    // not one per frame.
    if (failed_.count(sprite.path)) return 0;
    const std::filesystem::path file = contentRoot_ / sprite.path;
    int width = 0, height = 0, channels = 0;
    // Rows top-down as in the file: the interface draws with v = 0 at the top.
    stbi_set_flip_vertically_on_load(0);
    // The final 4 forces RGBA output whatever the file holds, matching the upload format below;
    // channels receives the file's own count.
    unsigned char* pixels = stbi_load(file.c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        failed_.insert(sprite.path);
        Log::Error("sprite " + file.string() + " cannot be read: " + (stbi_failure_reason() ? stbi_failure_reason() : "?"));
        return 0;
    }
    // Saved and put back after the upload, so code that draws around this call keeps its binding
    // and unpack alignment.
    GLint boundBefore = 0, alignmentBefore = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundBefore);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignmentBefore);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only level 0 is uploaded, and GL's default minifying filter would need mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(boundBefore));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignmentBefore);
    stbi_image_free(pixels);
    textures_[sprite.path] = texture;
    sizes_[sprite.path] = float2(float(width), float(height));
    return texture;
}

float2 UiTextures::Size(const SpriteRef& sprite) const {
    const auto it = sizes_.find(sprite.path);
    return it == sizes_.end() ? float2(0.0f) : it->second;
}

}  // namespace eng
