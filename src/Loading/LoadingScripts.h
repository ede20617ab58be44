#pragma once
namespace eng {
class ScriptRegistry;
}

// The loading module's script types and the operations its scenes bind to buttons. The program
// calls it beside RegisterGameScripts (the game module does not know this module).
void RegisterLoadingScripts(eng::ScriptRegistry& registry);
