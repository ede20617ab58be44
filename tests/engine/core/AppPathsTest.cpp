/*
 * Checks where AppPaths puts the game's folders for given environment variables, and which paths
 * its file writer accepts. ScopedEnv sets the variables for one scope at a time, so the expected
 * paths do not hang on the machine's own settings.
 */
#include "engine/core/AppPaths.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/CoreTestSupport.h"

namespace eng {
namespace {

TEST(AppPathsTest, FoldersFollowTheEnvironment) {
    test::ScopedEnv home("HOME", "/home/player");
    test::ScopedEnv data("BATTLE_DATA_DIR", std::nullopt);
    {
        test::ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
        // Unset, empty and relative all count as having no usable value, and the default under
        // HOME is taken.
        test::ScopedEnv configHome("XDG_CONFIG_HOME", "");
        test::ScopedEnv stateHome("XDG_STATE_HOME", "relative/is/ignored");
        EXPECT_EQ(AppPaths::DataDir(), "/home/player/.local/share/battle");
        EXPECT_EQ(AppPaths::ConfigDir(), "/home/player/.config/battle");
        EXPECT_EQ(AppPaths::StateDir(), "/home/player/.local/state/battle");
    }
    test::ScopedEnv dataHome("XDG_DATA_HOME", "/xdg/data");
    test::ScopedEnv configHome("XDG_CONFIG_HOME", "/xdg/config");
    test::ScopedEnv stateHome("XDG_STATE_HOME", "/xdg/state");
    EXPECT_EQ(AppPaths::DataDir(), "/xdg/data/battle");
    EXPECT_EQ(AppPaths::ConfigDir(), "/xdg/config/battle");
    EXPECT_EQ(AppPaths::StateDir(), "/xdg/state/battle");

    // This override is the data folder itself: no "battle" is appended, and it wins over
    // XDG_DATA_HOME, which is still set.
    test::ScopedEnv dataOverride("BATTLE_DATA_DIR", "/games/battle-data");
    EXPECT_EQ(AppPaths::DataDir(), "/games/battle-data");
    test::ScopedEnv content("BATTLE_CONTENT_DIR", "/games/content");
    EXPECT_EQ(AppPaths::ContentDir(), "/games/content");
}

TEST(AppPathsTest, OnlyPathsInsideTheDataFolderAreWritable) {
    test::TempDir dir;
    // One level below the temporary folder, so a path that climbs out by one step would land in
    // dir, where the last check looks.
    const std::filesystem::path root = dir.path() / "data";
    test::ScopedEnv data("BATTLE_DATA_DIR", root.string() + "/");  // a trailing slash changes nothing

    struct Case {
        std::filesystem::path path;
        bool allowed;
    };
    // A path is judged after its ".." parts are folded: Sprites/../icon.png is root/icon.png and
    // passes, while Sprites/../../outside.png leaves the root. The last two name the folder and
    // not a file.
    const std::vector<Case> cases = {
        {"Sprites/Screenshots/Tank.png", true},
        {root / "Sprites/Screenshots/Rifleman.png", true},
        {"Sprites/../icon.png", true},
        {"../outside.png", false},
        {"Sprites/../../outside.png", false},
        {dir.path() / "outside.png", false},
        {"/etc/battle.png", false},
        {".", false},
        {"", false},
    };
    // The 0 and 255 bytes would expose a writer that stops at a null byte.
    const std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 255};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(AppPaths::WriteAllBytes(c.path, bytes, &error), c.allowed) << c.path << ": " << error;
        if (!c.allowed) {
            EXPECT_FALSE(error.empty()) << c.path;
            continue;
        }
        const std::filesystem::path written = c.path.is_absolute() ? c.path : root / c.path;
        const std::string text = test::ReadText(written.lexically_normal());
        EXPECT_EQ(std::vector<std::uint8_t>(text.begin(), text.end()), bytes) << c.path;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "outside.png"));
}

}  // namespace
}  // namespace eng
