#pragma once
#include "engine/transforms/ParentSystem.h"

namespace eng {

// Computes world matrices: roots from their local transform, then each root's descendants,
// parents before children. Parallel over roots; each child has one parent, so no write races.
class LocalToWorldSystem : public SystemBase {
public:
    using UpdateInGroup = TransformSystemGroup;
    using UpdateAfter = TypeList<ParentSystem>;
    void OnCreate() override;
    void OnUpdate() override;

private:
    EntityQuery roots_, rootsWithChildren_;
};

}  // namespace eng
