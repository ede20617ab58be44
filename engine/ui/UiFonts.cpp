/*
 * Builds one merged font from several files, holding only the glyphs asked for. The wanted
 * characters are gathered into ranges first, then each file present is added with those ranges,
 * and the atlas is rasterised last.
 */
#include "engine/ui/UiFonts.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

std::vector<std::filesystem::path> UiFonts::DefaultFiles() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
            "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
            "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"};
}

UiFonts::UiFonts(std::vector<std::filesystem::path> files, float pixelSize)
    : files_(std::move(files)), pixelSize_(pixelSize) {}

void UiFonts::Build(ImFontAtlas& atlas, const std::vector<std::string_view>& texts) {
    // Clearing frees the fonts of the last build, so a pointer got from Font() before this must
    // not be used afterwards.
    atlas.Clear();
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas.GetGlyphRangesDefault());
    builder.AddRanges(atlas.GetGlyphRangesCyrillic());
    // Figures and signs that values put into patterns.
    builder.AddText("0123456789.,:;+-%$()/ ");
    for (std::string_view t : texts) builder.AddText(t.data(), t.data() + t.size());
    ranges_.clear();
    builder.BuildRanges(&ranges_);

    font_ = nullptr;
    for (const std::filesystem::path& file : files_) {
        // With an error code the check reports failure by returning false and does not throw.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) {
            const std::string problem = "interface font missing: " + file.string() +
                                        " (scripts/install-deps installs the interface fonts)";
            // Build can run again with the same files, so a problem already noted is not logged
            // twice.
            if (std::find(problems_.begin(), problems_.end(), problem) == problems_.end()) {
                problems_.push_back(problem);
                Log::Error(problem);
            }
            continue;
        }
        ImFontConfig config;
        // The first font that loads must not merge, as there is nothing before it to merge into.
        config.MergeMode = font_ != nullptr;  // later files only fill the gaps of the first
        config.OversampleH = 2;
        config.OversampleV = 1;
        ImFont* added = atlas.AddFontFromFileTTF(file.c_str(), pixelSize_, &config, ranges_.Data);
        if (!font_) font_ = added;
    }
    if (!font_) {
        ImFontConfig config;
        config.SizePixels = pixelSize_;
        font_ = atlas.AddFontDefault(&config);
    }
    atlas.Build();
}

bool UiFonts::HasGlyph(unsigned int codepoint) const {
    if (!font_) return false;
    // The plain lookup would return the fallback glyph for a missing character and so hide the
    // gap.
    const ImFontGlyph* glyph = font_->FindGlyphNoFallback(static_cast<ImWchar>(codepoint));
    return glyph != nullptr;
}

}  // namespace eng
