/*
 * Builds the screenshot folder's path and writes images under it as PNG files. Write goes through
 * three gates in turn, the path, the encoding and the disk, and each failure logs its reason and
 * returns false.
 */
#include "ScreenshotFiles.h"

#include <filesystem>
#include <vector>

#include "engine/core/AppPaths.h"
#include "engine/core/Log.h"
#include "engine/render/Image.h"
#include "engine/render/Png.h"

namespace {

// Compares the paths as text, so neither has to exist. With a folder "/d/Shots/",
// "/d/Shots/../x.png" becomes "../x.png" and is refused, while "/d/Shots/x.png" becomes "x.png"
// and passes.
bool Inside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    const std::filesystem::path relative = path.lexically_normal().lexically_relative(folder.lexically_normal());
    return !relative.empty() && relative != "." && *relative.begin() != "..";
}

}  // namespace

std::string ScreenshotFiles::Folder() { return eng::AppPaths::DataDir().string() + "/Sprites/Screenshots/"; }

bool ScreenshotFiles::Write(const std::string& path, const eng::Image& image) {
    // Names come from scene objects: one must not reach other files of the data folder.
    if (!Inside(path, Folder())) {
        eng::Log::Error("Screenshot not saved to '" + path + "': it is outside '" + Folder() + "'");
        return false;
    }
    const std::vector<uint8_t> png = eng::EncodePng(image);
    std::string error;
    // Checked before writing, so an empty result does not replace an earlier picture.
    if (png.empty()) {
        eng::Log::Error("Screenshot not saved to '" + path + "': the image is empty");
        return false;
    }
    if (!eng::AppPaths::WriteAllBytes(path, png, &error)) {
        eng::Log::Error("Screenshot not saved to '" + path + "': " + error);
        return false;
    }
    return true;
}
