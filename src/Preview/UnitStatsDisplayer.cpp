/*
 * Fills the stats panel from a copy of the selected unit's figures. UpdateInfo takes the copy,
 * writes the unit's own labels and shows the first weapon; ChangeSelectedWeapon then steps through
 * the copied weapons without going back to the unit. Both share currentUnit and currentUnitWeapon,
 * and both write the weapon labels through UpdateWeaponInfo. A label left unset is skipped.
 */
#include "Preview/UnitStatsDisplayer.h"

#include <cmath>

#include "UI/DynamicLocalizedString.h"
#include "Unit/Preview/DisplayNumbers.h"
#include "Unit/Preview/UnitPreviewer.h"
#include "engine/localization/NumberFormat.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/LocalizedLabel.h"
#include "engine/ui/Text.h"

namespace {

// The table in which the unit's name and description keys are looked up.
constexpr const char* StringTable = "MainStringTable";

std::string IntegerText(int32_t value) { return std::to_string(value); }
// As the player's culture writes it, with as many decimals as the value has.
std::string FloatText(float value) { return eng::NumberFormat::General(value); }

// The two overloads let callers write plain and pattern labels alike; the pointer's type picks
// between setting the whole text and setting just the value put into a localized pattern.
void Write(eng::Text* label, const std::string& text) {
    if (label) label->SetText(text);
}
void Write(DynamicLocalizedString* label, const std::string& text) {
    if (label) label->SetDynamicValue(text);
}

}  // namespace

void UnitStatsDisplayer::Describe(eng::ScriptType<UnitStatsDisplayer>& t) {
    t.Field("unitNameText", &UnitStatsDisplayer::unitNameText);
    t.Field("unitDescriptionText", &UnitStatsDisplayer::unitDescriptionText);
    t.Field("unitPriceText", &UnitStatsDisplayer::unitPriceText);
    t.Field("unitHealthText", &UnitStatsDisplayer::unitHealthText);
    t.Field("unitArmorText", &UnitStatsDisplayer::unitArmorText);
    t.Field("unitSpeedText", &UnitStatsDisplayer::unitSpeedText);
    t.Field("weaponFiringDistanceText", &UnitStatsDisplayer::weaponFiringDistanceText);
    t.Field("weaponSpreadText", &UnitStatsDisplayer::weaponSpreadText);
    t.Field("weaponFirerateText", &UnitStatsDisplayer::weaponFirerateText);
    t.Field("weaponReloadText", &UnitStatsDisplayer::weaponReloadText);
    t.Field("weaponAmmoText", &UnitStatsDisplayer::weaponAmmoText);
    t.Field("weaponDamageText", &UnitStatsDisplayer::weaponDamageText);
    t.Field("weaponPenetrationText", &UnitStatsDisplayer::weaponPenetrationText);
    t.Field("weaponNameText", &UnitStatsDisplayer::weaponNameText);
    t.Field("changeWeaponLeftBtn", &UnitStatsDisplayer::changeWeaponLeftBtn);
    t.Field("changeWeaponRightBtn", &UnitStatsDisplayer::changeWeaponRightBtn);
}

void UnitStatsDisplayer::UpdateInfo(UnitPreviewer* unit) {
    // A null unit leaves the panel showing the previous one.
    if (!unit) return;
    currentUnit = unit->GetInfo();
    // Reset together with the figures: an index kept from a unit with more weapons could point
    // past the end of the new list.
    currentUnitWeapon = 0;

    if (unitNameText) unitNameText->SetEntry(StringTable, currentUnit.unitNameKey);
    if (unitDescriptionText) unitDescriptionText->SetEntry(StringTable, currentUnit.unitDescKey);

    Write(unitPriceText, IntegerText(currentUnit.unitPrice));
    Write(unitHealthText, IntegerText(currentUnit.unitHealth));
    Write(unitArmorText, IntegerText(currentUnit.unitArmor));
    Write(unitSpeedText, FloatText(currentUnit.unitSpeed));

    // The weapon labels are written in either case, so nothing of the previous unit's weapon
    // remains.
    if (currentUnit.weapons.empty())
        ClearWeaponInfo();
    else
        UpdateWeaponInfo(currentUnit.weapons[0]);

    // With one weapon or none there is nothing to step to, so both buttons are hidden; from two
    // upwards they are shown again.
    const bool several = currentUnit.weapons.size() >= 2;
    if (changeWeaponLeftBtn) changeWeaponLeftBtn->GetGameObject().SetActive(several);
    if (changeWeaponRightBtn) changeWeaponRightBtn->GetGameObject().SetActive(several);
}

// Steps the index by one and wraps it before it is used. With three weapons, plus from 2 gives 3
// and wraps to 0, while minus from 0 gives -1 and wraps to 2. A single weapon comes back to
// itself.
void UnitStatsDisplayer::ChangeSelectedWeapon(bool plus) {
    const int32_t count = static_cast<int32_t>(currentUnit.weapons.size());
    // Without weapons the wrap below would yield -1 or 0, neither of which is a valid index into
    // an empty list.
    if (count == 0) return;
    currentUnitWeapon += plus ? 1 : -1;
    if (currentUnitWeapon < 0) currentUnitWeapon = count - 1;
    if (currentUnitWeapon >= count) currentUnitWeapon = 0;
    UpdateWeaponInfo(currentUnit.weapons[static_cast<size_t>(currentUnitWeapon)]);
}

void UnitStatsDisplayer::UpdateWeaponInfo(const WeaponDisplayStats& stats) {
    Write(weaponNameText, stats.weaponName);
    Write(weaponFiringDistanceText, FloatText(stats.firingDistance));
    Write(weaponSpreadText, FloatText(stats.accuracy));
    // The firerate field holds the seconds between shots, not a rate, so it is converted before
    // display.
    Write(weaponFirerateText, IntegerText(ToRPM(stats.firerate)));
    Write(weaponReloadText, FloatText(stats.reloadTime));
    Write(weaponAmmoText, IntegerText(stats.ammoCapacity));
    Write(weaponDamageText, IntegerText(stats.damage));
    Write(weaponPenetrationText, IntegerText(stats.penetration));
}

// Writes the same eight labels as UpdateWeaponInfo; a label added to one needs adding to the
// other, or it would keep the previous unit's figure.
void UnitStatsDisplayer::ClearWeaponInfo() {
    const std::string none = "-";
    // The name is blanked, while the figures get a dash.
    Write(weaponNameText, std::string());
    Write(weaponFiringDistanceText, none);
    Write(weaponSpreadText, none);
    Write(weaponFirerateText, none);
    Write(weaponReloadText, none);
    Write(weaponAmmoText, none);
    Write(weaponDamageText, none);
    Write(weaponPenetrationText, none);
}

// Divides a minute by the interval between shots, then cuts off the remainder over ten. The zero
// check comes first because the division would otherwise give infinity.
int32_t UnitStatsDisplayer::ToRPM(float firerate) {
    if (firerate == 0.0f) return 0;
    // Single precision on purpose: 0.15 s gives just under 400 shots and shows 390.
    const float perMinute = 60.0f / firerate;
    // For an interval of 0.7 s, perMinute is about 85.7 and the remainder about 5.7, which leaves
    // 80.
    const float rounded = perMinute - std::fmod(perMinute, 10.0f);
    // A NaN or a rate beyond the int range (a near-zero interval) shows as the display's ends.
    return TruncateForDisplay(rounded);
}
