#pragma once
#include <vector>

#include "engine/transforms/TransformComponents.h"
#include "engine/transforms/TransformSystemGroup.h"

namespace eng {

// Keeps every parent's Child buffer in step with its children's Parent links. A parent gets its
// Child buffer at the first update after its first child was linked. New children are appended
// in the order of the parent's linked group (the authored order), else in query order.
class ParentSystem : public SystemBase {
public:
    using UpdateInGroup = TransformSystemGroup;
    void OnCreate() override;
    void OnUpdate() override;

private:
    struct Link {
        Entity parent;
        Entity child;
        uint64_t order;
    };
    EntityQuery newLinks_, links_, removedLinks_, parents_;
    // Kept between frames for their capacity.
    std::vector<Link> added_, removed_;
    std::vector<Entity> entities_;
};

}  // namespace eng
