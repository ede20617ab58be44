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

    // The literal walk, on one thread: every root's matrix, then every root's Child buffer,
    // depth first. Tests hold the update to it.
    static void UpdateFromRoots(EntityManager& em);

private:
    EntityQuery roots_, children_;
};

}  // namespace eng
