#pragma once
#include <string>

namespace eng {
class Image;
}

// Where the developer tools put their pictures and how they write them.
class ScreenshotFiles {
public:
    // The data folder's path + "/Sprites/Screenshots/".
    static std::string Folder();
    // Encodes `image` as PNG and writes it whole to `path`, replacing a file of that name and
    // creating the folder if need be. A path that leads out of Folder() (a name such as
    // "../x") is refused. False, with an error line, when nothing was written.
    static bool Write(const std::string& path, const eng::Image& image);
};
