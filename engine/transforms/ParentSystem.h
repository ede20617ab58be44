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
    // The children since the buffers last lost their dead. Every child a buffer lists carries a
    // Parent or a PreviousParent until this system unlinks it, so when none of these archetypes
    // lost an entity the sweep would find nothing.
    uint64_t DestroyedLinkedChildren() const;

    EntityQuery newLinks_, links_, removedLinks_, parents_, linked_;
    uint64_t destroyedAtSweep_ = ~uint64_t(0);  // none yet: the first update sweeps
    // Kept between frames for their capacity.
    std::vector<Link> added_, removed_;
    std::vector<Entity> entities_;
};

}  // namespace eng
