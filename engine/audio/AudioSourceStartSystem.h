#pragma once
#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformSystemGroup.h"

namespace eng {

// Starts the sound sources of entities created since the last update (a death sound the moment
// its instance appears), once each: a playOnAwake source plays its clip. Last in the frame, so
// instances made by any system of the frame start in that frame. Templates are left alone.
class AudioSourceStartSystem : public SystemBase {
public:
    static constexpr bool OrderLast = true;
    using UpdateAfter = TypeList<TransformSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery newSources_;
};

}  // namespace eng
