#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/Image.h"

namespace eng {

// PNG encoding of a readable image. The image is stored bottom-up, a PNG top-down, so rows are
// flipped: the PNG looks like the screen it came from. An empty image encodes to no bytes.
std::vector<uint8_t> EncodePng(const Image& image);

// Encodes and writes the whole file, replacing one of the same name. The folder must exist.
// Returns false and fills `error` (naming the path) when it cannot.
bool WritePng(const std::filesystem::path& path, const Image& image, std::string& error);

}  // namespace eng
