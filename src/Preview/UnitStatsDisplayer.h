#pragma once
#include <cstdint>
#include <string>

#include "UI/DynamicLocalizedString.h"
#include "Unit/Preview/UnitDisplayStats.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"

// The preview screen's stats panel: the unit's name, description, price, health, armour and
// speed, and one of its weapons at a time, stepped through with two buttons. Armour, price,
// firing distance, rate of fire, reload time and penetration go into their labels' localized
// patterns; the other figures are written as plain numbers.
class UnitStatsDisplayer : public eng::Script {
public:
    eng::LocalizedLabel* unitNameText = nullptr;
    eng::LocalizedLabel* unitDescriptionText = nullptr;
    DynamicLocalizedString* unitPriceText = nullptr;
    eng::Text* unitHealthText = nullptr;
    DynamicLocalizedString* unitArmorText = nullptr;
    eng::Text* unitSpeedText = nullptr;

    DynamicLocalizedString* weaponFiringDistanceText = nullptr;
    eng::Text* weaponSpreadText = nullptr;
    DynamicLocalizedString* weaponFirerateText = nullptr;
    DynamicLocalizedString* weaponReloadText = nullptr;
    eng::Text* weaponAmmoText = nullptr;
    eng::Text* weaponDamageText = nullptr;
    DynamicLocalizedString* weaponPenetrationText = nullptr;
    eng::Text* weaponNameText = nullptr;

    eng::Button* changeWeaponLeftBtn = nullptr;
    eng::Button* changeWeaponRightBtn = nullptr;

    // The shown unit's figures, taken once per selection.
    UnitDisplayStats currentUnit;
    int32_t currentUnitWeapon = 0;

    // Fills the panel with the unit and its first weapon.
    void UpdateInfo(UnitPreviewer* unit);
    // Next weapon (plus) or previous one, wrapping round at both ends.
    void ChangeSelectedWeapon(bool plus);

    static void Describe(eng::ScriptType<UnitStatsDisplayer>& t);
    static void Bindings(eng::BindingType<UnitStatsDisplayer>& t) {
        t.Method("ChangeSelectedWeapon", &UnitStatsDisplayer::ChangeSelectedWeapon);
    }

    // Shots per minute, rounded down to a multiple of ten; 0 for an interval of 0.
    static int32_t ToRPM(float firerate);

private:
    void UpdateWeaponInfo(const WeaponDisplayStats& stats);
    // A unit without weapons: the weapon labels show no figures.
    void ClearWeaponInfo();
};
