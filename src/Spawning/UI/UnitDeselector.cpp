/*
 * Resets the spawner's selected unit to none, keeping the spawner it found for later clicks.
 */
#include "Spawning/UI/UnitDeselector.h"

#include "Spawning/Scripts/UnitsSpawner.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

void UnitDeselector::SelectUnit() {
    if (!unitsSpawner) unitsSpawner = GetGameObject().GetScene().FindObjectOfType<UnitsSpawner>();
    if (unitsSpawner) unitsSpawner->currentSelectedUnit = -1;
}
