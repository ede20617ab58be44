/*
 * Encodes an image as PNG in memory and optionally writes the bytes to a file. WritePng builds on
 * EncodePng and takes an empty result as failure. It opens the file only after encoding has
 * succeeded, so a failed encode leaves an existing file as it was.
 */
#include "engine/render/Png.h"

#include <stb/stb_image_write.h>

#include <cstring>
#include <fstream>

namespace eng {

namespace {

// Callback for the stb writer; context is the output vector, which grows by each piece handed
// over.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    std::vector<uint8_t> png;
    if (image.Empty()) return png;
    const int w = image.Width();
    const int h = image.Height();
    const size_t stride = size_t(w) * 4;
    // Flip into a copy: the writer's own flip switch is process-wide state.
    std::vector<uint8_t> topDown(stride * size_t(h));
    const uint8_t* src = image.Bytes().data();
    // With h = 3, source row 0 goes to row 2 and row 2 to row 0.
    for (int y = 0; y < h; ++y)
        std::memcpy(&topDown[size_t(h - 1 - y) * stride], src + size_t(y) * stride, stride);
    // Drops partial output, so callers need only test for empty.
    if (!stbi_write_png_to_func(AppendBytes, &png, w, h, 4, topDown.data(), int(stride)))
        png.clear();
    return png;
}

bool WritePng(const std::filesystem::path& path, const Image& image, std::string& error) {
    const std::vector<uint8_t> png = EncodePng(image);
    if (png.empty()) {
        error = "cannot encode an empty image as PNG: " + path.string();
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot open for writing: " + path.string();
        return false;
    }
    file.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // Closing flushes buffered bytes, so a late write error shows in the stream state tested next.
    file.close();
    if (!file) {
        error = "cannot write: " + path.string();
        return false;
    }
    return true;
}

}  // namespace eng
