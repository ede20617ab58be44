/*
 * Climbs from the object through its parents and returns the side colour of the first unit or
 * turret script it meets, at full brightness.
 */
#include "Rendering/SceneObjectTint.h"

#include "Combat/Authorings/BaseUnit.h"
#include "Combat/Authorings/TurretAuthoring.h"
#include "Rendering/SideColours.h"
#include "engine/scene/GameObject.h"

eng::RenderTint SceneObjectTint::Of(const eng::GameObject& object) {
    for (const eng::GameObject* o = &object; o; o = o->Parent()) {
        // The unit is asked first, so its side wins on an object that carries both scripts.
        if (const BaseUnit* unit = o->GetScript<BaseUnit>()) return {SideColours::Of(unit->countryOwner), 1.0f};
        if (const TurretAuthoring* turret = o->GetScript<TurretAuthoring>())
            return {SideColours::Of(turret->countryOwner), 1.0f};
    }
    return {SideColours::Of(CountryOwner::Unknown), 1.0f};
}
