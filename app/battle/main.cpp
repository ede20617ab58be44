// battle: runs a battle scene headless and reports how it went. See BattleRunner.h for the output.
#include <CLI/CLI.hpp>

#include <iostream>

#include "BattleRunner.h"
#include "LevelRunner.h"

int main(int argc, char** argv) {
    BattleOptions options;
    CLI::App app{"Runs a battle without a window, at 1/60 s per frame, until one side has no living unit."};
    app.add_option("--scene", options.scene, "battle scene of content/scenes/ to load")->capture_default_str();
    app.add_option("--frames", options.frames, "stop after this many frames at the latest")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_option("--workers", options.workers, "worker threads for the battle's jobs; 0: one per hardware thread")
        ->capture_default_str()
        ->check(CLI::NonNegativeNumber);
    app.add_flag("--quiet", options.quiet, "no progress lines, only the summary");
    app.add_option("--units-per-side", options.unitsPerSide,
                   "instead of a scene, lay out this many units a side within reach of each other")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", options.seed, "layout of the generated battle")->capture_default_str();
    app.add_option("--countries", options.countries, "the generated battle's two countries")
        ->delimiter(',')
        ->expected(2)
        ->capture_default_str();
    app.add_option("--content", options.contentDir, "content folder (default: the game's content)");
    app.add_option("--scenario", options.scenario,
                   "play a level from a scenario file (its scene, taps, selections and button operations)")
        ->check(CLI::ExistingFile);
    CLI11_PARSE(app, argc, argv);
    if (!options.scenario.empty()) return LevelRunner::Run(options, std::cout, std::cerr);
    return BattleRunner::Run(options, std::cout, std::cerr);
}
