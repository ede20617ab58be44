#pragma once
#include <vector>

#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformSystemGroup.h"

namespace eng {

class AudioSource;

// Starts the sound sources of entities created since the last update (a death sound the moment
// its instance appears), once each: a playOnAwake source plays its clip. Last in the frame, so
// instances made by any system of the frame start in that frame. Templates are left alone.
// Instances that are only a sound (AudioSourceOneShot) are destroyed once their clip has played.
class AudioSourceStartSystem : public SystemBase {
public:
    static constexpr bool OrderLast = true;
    using UpdateAfter = TypeList<TransformSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery newSources_;
    EntityQuery oneShots_;
    // Kept between updates for their capacity.
    std::vector<Entity> finished_;
    std::vector<AudioSource*> sources_;
};

}  // namespace eng
