/*
 * Holds an armour value; DotUnitBaker adds it only for values above 0.
 */
#pragma once

struct ArmorComponent {
    float armorValue = 0;
};
