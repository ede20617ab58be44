#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/ScriptType.h"

namespace eng {
class GameObject;
}

class IScreenshotRenderer;

// Renders each of `units`, one at a time and alone, through the main camera into a PNG icon
// named after the model's object, under the screenshots folder. Runs once from its start.
class PrefabScreenshot : public eng::Script {
public:
    std::vector<eng::GameObject*> units;  // the models, in order
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    float fieldOfViewZoomCoef = 0.0f;  // field-of-view factor per unit of model size
    float defaultFov = 0.0f;           // the main camera's, taken at start

    void Start() override;

    static void Describe(eng::ScriptType<PrefabScreenshot>& t);

private:
    eng::Routine TakeScreenshots();
    // Renders the main camera once into an icon-sized target and writes the icon.
    void TakeIcon(IScreenshotRenderer& renderer, const eng::GameObject& model) const;
    // Pins every level-of-detail group of `object` and its subtree, inactive parts included.
    static void ForceMostDetailed(IScreenshotRenderer& renderer, const eng::GameObject& object);
};
