/*
 * Builds an offscreen framebuffer from a colour texture and a depth renderbuffer, and frees all
 * three with the object. Create checks the context and the size before making any GL object, then
 * attaches both images and asks the driver whether the combination is usable. It saves the
 * bindings it changes and restores them before returning, on success and on failure alike, so it
 * can be called between other GL work.
 */
#include "engine/render/RenderTarget.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace eng {

std::unique_ptr<RenderTarget> RenderTarget::Create(int width, int height, std::string& error) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Comes before the first GL call, since the size limit below can only be asked of a current
    // context.
    if (!SDL_GL_GetCurrentContext()) {
        error = "cannot create a render target of " + size + ": no graphics device";
        return nullptr;
    }
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
    if (width <= 0 || height <= 0 || width > maxSize || height > maxSize) {
        error = "cannot create a render target of " + size + ": each side must be 1 to " +
                std::to_string(maxSize);
        return nullptr;
    }
    // From here the unique_ptr owns the GL names as they are made, so an early return releases
    // them.
    std::unique_ptr<RenderTarget> target(new RenderTarget());
    target->width_ = width;
    target->height_ = height;

    GLint previousTexture = 0, previousFramebuffer = 0, previousRenderbuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRenderbuffer);

    glGenTextures(1, &target->colour_);
    glBindTexture(GL_TEXTURE_2D, target->colour_);
    // The null pointer reserves storage without filling it, so the contents are undefined until
    // something clears or draws.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects mipmaps; this texture has only level 0, so linear
    // filtering and the maximum level of 0 below make it complete for sampling.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Without clamping, linear filtering at a border would blend in the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    glGenRenderbuffers(1, &target->depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, target->depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);

    glGenFramebuffers(1, &target->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->colour_,
                           0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              target->depth_);
    // Must be asked while the new framebuffer is still bound, so the result is kept until the old
    // bindings are back.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);

    glBindTexture(GL_TEXTURE_2D, GLuint(previousTexture));
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRenderbuffer));

    if (status != GL_FRAMEBUFFER_COMPLETE) {
        error = "cannot create a render target of " + size + ": framebuffer status " +
                std::to_string(status);
        return nullptr;  // the destructor frees what was made
    }
    return target;
}

RenderTarget::~RenderTarget() {
    // Without a context the names are gone with it already; calling GL then would abort.
    if (!SDL_GL_GetCurrentContext()) return;
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteRenderbuffers(1, &depth_);
    glDeleteTextures(1, &colour_);
}

}  // namespace eng
