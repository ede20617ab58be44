#pragma once
#include "engine/scene/ScriptType.h"

class UnitsSpawner;

// The deselect button: clears the unit selection, so the next tap on a zone places nothing. A
// button placed by hand finds the scene's spawner at its first click.
class UnitDeselector : public eng::Script {
public:
    virtual void SelectUnit();

protected:
    UnitsSpawner* unitsSpawner = nullptr;
};
