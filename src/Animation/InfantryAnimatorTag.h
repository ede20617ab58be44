#pragma once

// On an infantry unit's root entity; selects the infantry animation setters.
struct InfantryAnimatorTag {};
