/*
 * Walks from a drawn entity up its parent links in one pass, collecting the nearest owner's side
 * and any death on the way, then writes colour and brightness together.
 */
#include "Rendering/BattleTintJob.h"

#include "Rendering/SideColours.h"

void BattleTintJob::Execute(eng::Entity entity, eng::RenderTint& tint) const {
    CountryOwner side = CountryOwner::Unknown;
    bool found = false, wreck = false;
    // Parent chains are short; the bound only guards against a broken link loop.
    eng::Entity e = entity;
    for (int depth = 0; depth < 16 && !e.IsNull(); ++depth) {
        OwnerComponent owner;
        if (!found && owners.TryGetComponent(e, owner)) {
            side = owner.owner;
            found = true;
        }
        // Still checked after the owner is found: a turret with its own owner must darken when the
        // vehicle above it is dead.
        wreck = wreck || dead.HasComponent(e);
        eng::Parent parent;
        e = parents.TryGetComponent(e, parent) ? parent.Value : eng::Entity::Null();
    }
    tint.Colour = SideColours::Of(side);
    tint.Brightness = wreck ? SideColours::WreckBrightness : 1.0f;
}
