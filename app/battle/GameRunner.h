#pragma once
// The whole game in a window: the start-up scene, which goes on to the main menu, and from there
// the levels, the sandbox, the settings and the unit catalogue through the loading scene. Each frame
// runs at the real frame time and draws the battle from the entity world, then the interface.
// Escape, closing the window or the menu's Quit ends it. At exit it prints
//   scene: MainMenu      (the scene active at the end)
//   frames: 60
#include <cstdint>
#include <iosfwd>
#include <string>

struct GameOptions {
    std::string contentDir;     // empty: the build's content folder, or $BATTLE_CONTENT_DIR
    int64_t frames = -1;        // quit after this many frames (< 0: only when the player quits)
    int workers = 0;            // 0: one per hardware thread
    std::string startScene = "Startup";
    std::string screenshot;     // PNG of the screen as the last frame left it (needs `frames`); empty: none
    int width = 1280;
    int height = 720;
};

namespace eng {
class LocalizationSettings;
class StoredSettings;
}  // namespace eng

class GameRunner {
public:
    // Exit code: 0 when the player (or the frame limit) ended the game, 2 when the content, the
    // window or the graphics could not be set up (with the reasons on `err`).
    static int Run(const GameOptions& options, std::ostream& out, std::ostream& err);

    // Selects the language stored by the settings (as the main menu does on its way in), at once;
    // with none stored, or one outside the list, the localization keeps its own choice.
    static void ApplyStoredLanguage(eng::LocalizationSettings& localization, const eng::StoredSettings& settings);
};
