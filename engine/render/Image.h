#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Math.h"

namespace eng {

// A readable RGBA image, 8 bits per channel, rows stored bottom-up like GL framebuffers: pixel
// (0, 0) is the bottom-left corner. Colours in and out are floats in [0, 1].
class Image {
public:
    Image() = default;
    Image(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }

    // Coordinates outside the image read the nearest edge pixel; an empty image reads zero.
    float4 GetPixel(int x, int y) const;
    // Writes outside the image are ignored. Channels are clamped to [0, 1] and rounded.
    void SetPixel(int x, int y, float4 colour);

    // Raw RGBA bytes, width * height * 4, bottom row first.
    std::span<uint8_t> Bytes() { return pixels_; }
    std::span<const uint8_t> Bytes() const { return pixels_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace eng
