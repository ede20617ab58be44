#pragma once

// On the one entity that holds the templates of the placeable units.
struct EntitySpawnerTag {};
