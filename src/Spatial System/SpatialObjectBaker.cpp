#include "Spatial System/SpatialObjectBaker.h"

#include "Spatial System/SpatialObjectComponent.h"

void SpatialObjectBaker::Bake(const SpatialObjectAuthoring&) {
    // No transform of its own: the unit bakers of the same object give the entity its transform.
    eng::Entity e = GetEntity(eng::TransformUsageFlags::None);
    AddComponent(e, SpatialObjectComponent{});
}
