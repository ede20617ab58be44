/*
 * Makes the screenshot tools and the key names known to a script registry, so that scenes can
 * refer to them. One function does it in order: first the KeyCode names, when the registry has
 * none yet, then the two script types. Nothing is kept here; it all goes into the registry passed
 * in.
 */
#include "HelpInstruments.h"

#include "PrefabScreenshot.h"
#include "SceneScreenshotHandler.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/ScriptRegistry.h"

// Only the enum is guarded: a KeyCode table already in the registry stays as it is and this one is
// dropped whole, not merged with it. The script types below are registered on every call. The key
// names go in ahead of them, as SceneScreenshotHandler describes a KeyCode field, screenshotKey.
void RegisterHelpInstrumentsScripts(eng::ScriptRegistry& registry) {
    using K = eng::KeyCode;
    // Key names as printed on the keys; another module may have registered them first.
    if (!registry.Enums().Find<K>())
        registry.Enums().Register<K>(
            "KeyCode",
            {{"None", K::None},         {"A", K::A},
             {"B", K::B},               {"C", K::C},
             {"D", K::D},               {"E", K::E},
             {"F", K::F},               {"G", K::G},
             {"H", K::H},               {"I", K::I},
             {"J", K::J},               {"K", K::K},
             {"L", K::L},               {"M", K::M},
             {"N", K::N},               {"O", K::O},
             {"P", K::P},               {"Q", K::Q},
             {"R", K::R},               {"S", K::S},
             {"T", K::T},               {"U", K::U},
             {"V", K::V},               {"W", K::W},
             {"X", K::X},               {"Y", K::Y},
             {"Z", K::Z},               {"Alpha0", K::Alpha0},
             {"Alpha1", K::Alpha1},     {"Alpha2", K::Alpha2},
             {"Alpha3", K::Alpha3},     {"Alpha4", K::Alpha4},
             {"Alpha5", K::Alpha5},     {"Alpha6", K::Alpha6},
             {"Alpha7", K::Alpha7},     {"Alpha8", K::Alpha8},
             {"Alpha9", K::Alpha9},     {"UpArrow", K::UpArrow},
             {"DownArrow", K::DownArrow}, {"LeftArrow", K::LeftArrow},
             {"RightArrow", K::RightArrow}, {"Space", K::Space},
             {"Return", K::Return},     {"Escape", K::Escape},
             {"Backspace", K::Backspace}, {"Tab", K::Tab},
             {"LeftShift", K::LeftShift}, {"RightShift", K::RightShift},
             {"LeftControl", K::LeftControl}, {"RightControl", K::RightControl},
             {"LeftAlt", K::LeftAlt},   {"RightAlt", K::RightAlt},
             {"F1", K::F1},             {"F2", K::F2},
             {"F3", K::F3},             {"F4", K::F4},
             {"F5", K::F5},             {"F6", K::F6},
             {"F7", K::F7},             {"F8", K::F8},
             {"F9", K::F9},             {"F10", K::F10},
             {"F11", K::F11},           {"F12", K::F12}});
    // The string is the registered name, separate from the C++ class name, so renaming the class
    // need not change it.
    registry.Register<PrefabScreenshot>("PrefabScreenshot");
    registry.Register<SceneScreenshotHandler>("SceneScreenshotHandler");
}
