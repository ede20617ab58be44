#pragma once

struct HealthComponent {
    float currentHealth = 0;
    float maxHealth = 0;

    // A NaN health is not dead: the comparison is false for it.
    bool haveDied() const { return currentHealth <= 0; }
};
