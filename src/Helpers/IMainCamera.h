#pragma once
#include <vector>

#include "engine/math/Math.h"

// The camera that taps are cast through, as placement sees it. Whatever script owns the scene's
// main camera registers itself here while it is enabled; the first one registered answers.
class IMainCamera {
public:
    struct ScreenRay {
        eng::float3 origin{0.0f};
        eng::float3 direction{0.0f, 0.0f, 1.0f};  // unit length
    };

    virtual ~IMainCamera() = default;
    // From the near plane through a pixel; (0, 0) is the bottom-left corner, like the pointer.
    virtual ScreenRay ScreenPointToRay(eng::float2 pixel) const = 0;

    // Null while no main camera is enabled.
    static IMainCamera* Main();
    static void Register(IMainCamera* camera);
    static void Unregister(IMainCamera* camera);

private:
    static std::vector<IMainCamera*>& Registered();
};
