/*
 * Checks glyph coverage of the interface fonts, first against the localized strings in a full test
 * scene, then with a hand-built font list containing a path that can't be loaded. The second test
 * needs its own ImGui context and a temporary log sink, both undone before it ends.
 */
#include "engine/ui/UiFonts.h"

#include <gtest/gtest.h>

#include <string>

#include <imgui_internal.h>

#include "UiTestScene.h"

namespace eng {
namespace {

// Every character of every string table in every locale has a glyph in the interface fonts: no
// language shows question marks.
TEST(UiFonts, EveryCharacterOfTheGameStringsHasAGlyph) {
    UiTestScene s;  // over the game's strings
    s.Frame();
    ASSERT_TRUE(s.localization.IsInitialized());
    ASSERT_GE(s.localization.AvailableLocales().size(), 7u);
    EXPECT_TRUE(s.ui->Fonts().Problems().empty()) << s.ui->Fonts().Problems().front();
    std::string missing;
    for (std::string_view text : s.localization.AllTexts()) {
        const char* p = text.data();
        const char* end = p + text.size();
        while (p < end) {
            unsigned int c = 0;
            // The return value is the number of bytes consumed, so p advances by whole characters,
            // not bytes.
            p += ImTextCharFromUtf8(&c, p, end);
            if (c == '\n' || c == ' ') continue;
            if (!s.ui->Fonts().HasGlyph(c)) missing += std::string(text) + " (U+" + std::to_string(c) + ")\n";
        }
    }
    EXPECT_TRUE(missing.empty()) << missing;
}

TEST(UiFonts, AMissingFontFileIsNamedAndTheOthersServe) {
    std::vector<std::filesystem::path> files = UiFonts::DefaultFiles();
    files.insert(files.begin() + 1, "/nowhere/NoSuchFont.ttf");
    UiFonts fonts(files);
    std::vector<std::string> errors;
    // The sink writes to the local errors vector, so the previous one must be restored before this
    // function returns.
    auto previous = Log::SetSink([&](LogLevel, std::string_view line) { errors.emplace_back(line); });
    ImGuiContext* context = ImGui::CreateContext();
    fonts.Build(*ImGui::GetIO().Fonts, {"資金 자금"});
    EXPECT_TRUE(fonts.HasGlyph(0x8CC7));  // 資
    EXPECT_TRUE(fonts.HasGlyph(0xC790));  // 자
    // This letter isn't in the text given to Build, yet it must have a glyph too.
    EXPECT_TRUE(fonts.HasGlyph(0x0414));  // Д
    ImGui::DestroyContext(context);
    Log::SetSink(previous);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("/nowhere/NoSuchFont.ttf"), std::string::npos);
}

}  // namespace
}  // namespace eng
