#pragma once
#include "Combat/DeadTag.h"
#include "Combat/OwnerComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/graphics/RenderTint.h"
#include "engine/transforms/TransformComponents.h"

// Colours every drawn entity for the battle: the side of the nearest owner up its parent chain
// (a turret has its own, a crew figure takes its vehicle's), darkened when anything up the chain
// is dead, because a wreck's turrets and crew carry no DeadTag of their own.
struct BattleTintJob {
    eng::ComponentLookup<eng::Parent> parents;
    eng::ComponentLookup<OwnerComponent> owners;
    eng::ComponentLookup<DeadTag> dead;

    void Execute(eng::Entity entity, eng::RenderTint& tint) const;
};
