#include "Animation/VehicleCrewAnimationBaker.h"

#include "Animation/VehicleCrewAnimationTag.h"

void VehicleCrewAnimationBaker::Bake(const VehicleCrewAnimationAuthoring&) {
    // The figure's transform and parent link come with its animator.
    eng::Entity e = GetEntity(eng::TransformUsageFlags::None);
    AddComponent(e, VehicleCrewAnimationTag{});
}
