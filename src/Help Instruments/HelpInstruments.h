#pragma once

namespace eng {
class ScriptRegistry;
}

// The developer tools' script types, "PrefabScreenshot" and "SceneScreenshotHandler", and the
// keyboard key names their fields use. A program that loads scenes holding the tools calls it
// beside the game's own registrations.
void RegisterHelpInstrumentsScripts(eng::ScriptRegistry& registry);
