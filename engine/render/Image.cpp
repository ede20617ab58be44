/*
 * Stores pixels as bytes and converts them to and from float colours. Reads and writes share one
 * offset formula: in an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Negative sizes become 0. The buffer is sized from the clamped members, so they must stay
// declared before pixels_.
Image::Image(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(size_t(width_) * size_t(height_) * 4, 0) {}

float4 Image::GetPixel(int x, int y) const {
    if (Empty()) return float4(0.0f);
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    return float4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::SetPixel(int x, int y, float4 colour) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    for (int c = 0; c < 4; ++c) {
        // NaN clamps to 0 rather than reaching the cast.
        const float v = colour[c] >= 0.0f ? std::min(colour[c], 1.0f) : 0.0f;
        // Rounds to the nearest byte: 0.5 gives 127.5, stored as 128.
        p[c] = uint8_t(std::lround(v * 255.0f));
    }
}

}  // namespace eng
