#pragma once
namespace eng {

class ScriptRegistry;

// The interface's script types under the names content uses: "Canvas", "RectTransform", "Image",
// "Text", "Button", "Slider", "LayoutGroup", "LocalizedLabel", and their enums.
void RegisterUiScripts(ScriptRegistry& registry);

}  // namespace eng
