// battle: runs a battle scene, headless or in a window, and reports how it went. See BattleRunner.h for
// the output and BattleView.h for the window and the screenshot.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "BattleRunner.h"
#include "BattleView.h"
#include "GameRunner.h"
#include "LevelRunner.h"

// Parses the options, then hands over to one runner: --game is looked at first, then --scenario,
// and what remains is a plain battle. A refused combination returns 2; otherwise the exit code is
// the runner's.
int main(int argc, char** argv) {
    BattleOptions options;
    CLI::App app{"Runs a battle at 1/60 s per frame until one side has no living unit: headless, or in a window "
                 "with --window."};
    app.add_option("--scene", options.scene, "battle scene of content/scenes/ to load")->capture_default_str();
    app.add_option("--frames", options.frames, "stop after this many frames at the latest")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--workers", options.workers, "worker threads for the battle's jobs; 0: one per hardware thread")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--quiet", options.quiet, "no progress lines, only the summary");
    // Zero cannot be typed here, so the tests for more than 0 further down can read it as "a
    // generated battle was asked for".
    app.add_option("--units-per-side", options.unitsPerSide,
                   "instead of a scene, lay out this many units a side within reach of each other")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "layout of the generated battle")->capture_default_str();
    // Exactly two values, which may be written as one argument with a comma between them.
    app.add_option("--countries", options.countries, "the generated battle's two countries")
        ->delimiter(',')
        ->expected(2)
        ->capture_default_str();
    app.add_option("--content", options.contentDir, "content folder (default: the game's content)");
    app.add_option("--scenario", options.scenario,
                   "play a level from a scenario file (its scene, taps, selections and button operations)");
    BattleViewSettings view;
    app.add_option("--screenshot", view.screenshot,
                   "write a PNG of the last frame, rendered offscreen through the scene's main camera");
    app.add_flag("--window", view.window,
                 "show the battle in a window until it is closed or Escape is pressed; with --frames, close "
                 "after that many frames");
    std::string size;
    // A CLI11 check returns an empty string to accept the text and a message to refuse it.
    app.add_option("--size", size, "window and screenshot size in pixels, WIDTHxHEIGHT (default 1280x720)")
        ->check([](const std::string& text) -> std::string {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            // Exactly three conversions must succeed. The fourth one catches trailing characters:
            // "1280x720p" converts four and is refused, and "1280x" stops at two.
            if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && (x == 'x' || x == 'X') && w > 0 &&
                h > 0 && w <= 16384 && h <= 16384)
                return "";
            return "expected WIDTHxHEIGHT, such as 1920x1080, got '" + text + "'";
        });
    bool game = false;
    app.add_flag("--game", game,
                 "play the whole game in a window: start-up scene, main menu, levels and their interface; with "
                 "--frames, quit after that many frames; with --scene, start in that scene");
    // The macro returns from main by itself for --help or a bad option, so the code below sees
    // only options that passed their checks.
    CLI11_PARSE(app, argc, argv);
    int width = 1280, height = 720;
    if (!size.empty()) {
        char x = 0;
        // The check on --size has already accepted this text, so the result is not tested again.
        std::sscanf(size.c_str(), "%d%c%d", &width, &x, &height);
    }
    view.width = width;
    view.height = height;
    if (game) {
        // Refused, not silently dropped: none of these three is passed on in GameOptions.
        if (!options.scenario.empty() || view.window || options.unitsPerSide > 0) {
            std::cerr << "battle: --game does not go with --scenario, --window or --units-per-side\n";
            return 2;
        }
        // options.frames holds a default even when nothing was typed, so only app.count can tell
        // whether the user set it.
        if (!view.screenshot.empty() && !app.count("--frames")) {
            std::cerr << "battle: --game --screenshot needs --frames (the screen of the last frame is written)\n";
            return 2;
        }
        GameOptions gameOptions;
        gameOptions.contentDir = options.contentDir;
        gameOptions.workers = options.workers;
        // Without a typed --frames, GameOptions keeps its own value and the battle's default limit
        // is not carried into the game.
        if (app.count("--frames")) gameOptions.frames = options.frames;
        gameOptions.screenshot = view.screenshot;
        gameOptions.width = width;
        gameOptions.height = height;
        // A scene of its own to start in instead of the start-up scene (a level, the catalogue).
        if (app.count("--scene")) gameOptions.startScene = options.scene;
        return GameRunner::Run(gameOptions, std::cout, std::cerr);
    }
    // Window and screenshot settings reach a level through LevelScreen; the BattleView further
    // down serves plain battles only.
    if (!options.scenario.empty()) {
        LevelScreen screen;
        screen.window = view.window;
        screen.screenshot = view.screenshot;
        screen.width = width;
        screen.height = height;
        return LevelRunner::Run(options, std::cout, std::cerr, screen);
    }
    // With nothing to show or write, the battle runs without creating a BattleView.
    if (!view.window && view.screenshot.empty()) return BattleRunner::Run(options, std::cout, std::cerr);
    // The default frame limit must not close the window, so the view gets a limit only when one
    // was typed; BattleRunner receives options.frames either way.
    if (view.window && app.count("--frames")) view.closeAfterFrames = options.frames;
    view.title = "Battle: " + (options.unitsPerSide > 0 ? std::string("generated battle") : options.scene);
    BattleView observer(view);
    return BattleRunner::Run(options, std::cout, std::cerr, nullptr, &observer);
}
