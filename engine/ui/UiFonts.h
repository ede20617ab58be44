#pragma once
// The interface fonts: DejaVu Sans (Latin, Cyrillic, Greek), with Droid Sans Fallback merged in
// for CJK ideographs and kana, and Nanum Gothic for Hangul, which Debian's Droid Sans Fallback
// lacks (packages fonts-dejavu-core, fonts-droid-fallback, fonts-nanum). Only the glyphs the game
// can show are rasterised: Latin and Cyrillic, and every character of the string tables, so the
// CJK fonts cost a few hundred glyphs, not twenty thousand.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace eng {

class UiFonts {
public:
    // /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf, then
    // /usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf, then
    // /usr/share/fonts/truetype/nanum/NanumGothic.ttf; each fills only the gaps of those before.
    static std::vector<std::filesystem::path> DefaultFiles();

    explicit UiFonts(std::vector<std::filesystem::path> files = DefaultFiles(), float pixelSize = 32.0f);

    // Clears and rebuilds `atlas` for these texts (plus Latin and Cyrillic). A missing font file
    // is logged once and left out; with none at all ImGui's own font (ASCII) stands in.
    void Build(ImFontAtlas& atlas, const std::vector<std::string_view>& texts);

    // The merged font of the last Build.
    ImFont* Font() const { return font_; }
    float PixelSize() const { return pixelSize_; }
    // Whether the last Build has a glyph for a code point.
    bool HasGlyph(unsigned int codepoint) const;
    const std::vector<std::string>& Problems() const { return problems_; }

private:
    std::vector<std::filesystem::path> files_;
    float pixelSize_;
    ImVector<ImWchar> ranges_;  // must outlive the atlas build
    ImFont* font_ = nullptr;
    std::vector<std::string> problems_;
};

}  // namespace eng
