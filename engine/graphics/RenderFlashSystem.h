#pragma once
#include <cstdint>
#include <vector>

#include "engine/ecs/Ecs.h"
#include "engine/transforms/TransformSystemGroup.h"

namespace eng {

// Stamps the world time on flashes that have just appeared, at the end of the update that made
// them, so a flash lasts its seconds of battle time whether or not anything is drawing; and
// destroys the flashes whose time is over.
class RenderFlashSystem : public SystemBase {
public:
    static constexpr bool OrderLast = true;
    using UpdateAfter = TypeList<TransformSystemGroup>;

    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery flashes_;
    // Kept between frames for their capacity.
    std::vector<uint8_t> over_;
    std::vector<Entity> expired_;
};

}  // namespace eng
