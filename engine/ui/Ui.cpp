/*
 * Makes the interface's script types and enums known to a script registry, so that content can
 * name them. The names given here are what content uses, and may differ from the C++ ones. It also
 * binds the one canvas operation that scene calls can make.
 */
#include "engine/ui/Ui.h"

#include "engine/scene/ScriptRegistry.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StartCalls.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace eng {

void RegisterUiScripts(ScriptRegistry& registry) {
    // Enum values are mapped by name, so content does not depend on their numbers; a new
    // enumerator needs an entry here before content can name it.
    registry.Enums().Register<RenderMode>(
        "RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                       {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}});
    registry.Enums().Register<ImageType>("ImageType", {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}});
    registry.Enums().Register<TextAnchor>(
        "TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                       {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                       {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                       {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                       {"LowerRight", TextAnchor::LowerRight}});
    registry.Enums().Register<LayoutDirection>(
        "LayoutDirection", {{"Horizontal", LayoutDirection::Horizontal}, {"Vertical", LayoutDirection::Vertical},
                            {"Grid", LayoutDirection::Grid}});
    registry.Register<Canvas>("Canvas");
    registry.Register<RectTransform>("RectTransform");
    // Its constructor is protected, so it serves as a base: UiImage and Text take in its fields
    // through t.Base<Graphic>().
    registry.Register<Graphic>("Graphic");
    registry.Register<UiImage>("Image");
    registry.Register<Text>("Text");
    registry.Register<Selectable>("Selectable");
    registry.Register<Button>("Button");
    registry.Register<Slider>("Slider");
    registry.Register<LayoutGroup>("LayoutGroup");
    registry.Register<LocalizedLabel>("LocalizedLabel");
    registry.Register<StartCalls>("StartCalls");
    // This goes to the default binding registry, not to the one passed in; StartCalls checks and
    // makes its calls through the same one.
    BindingRegistry::Default().For<Canvas>().Method<bool>("SetActive", &Canvas::SetActive);
}

}  // namespace eng
