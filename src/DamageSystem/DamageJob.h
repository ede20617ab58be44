#pragma once
#include <cstdint>
#include <vector>

#include "Combat/ArmorComponent.h"
#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Shells/ShellComponent.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/transforms/TransformComponents.h"

// The hit test of one shell along the segment it flew since the previous damage update.
struct DamageJob {
    // One hit's damage to one victim, after armour. `health` is where the victim's health is
    // stored, found during the parallel test: nothing changes structure before the hits are
    // applied, so the serial pass that applies them has no look-up to wait on.
    struct Hit {
        eng::Entity victim;
        float amount = 0;
        HealthComponent* health = nullptr;
    };

    // What a shell that hit leaves: its effect made where it is, and the shell gone.
    struct Impact {
        bool hit = false;
        eng::Entity shell;
        eng::Entity effect;  // template; null: none
        eng::LocalTransform effectTransform;
    };

    const eng::PhysicsWorld* physicsWorld = nullptr;
    eng::ComponentLookup<HealthComponent> entitiesWithHealth;
    eng::ComponentLookup<DeadTag> deadEntities;
    eng::ComponentLookup<ArmorComponent> armoredEntities;
    // Where one shell's hits of this update lie: a run of its worker's list.
    struct HitRun {
        int worker = 0;
        uint32_t first = 0, count = 0;
    };
    // Per sort key, the run of that shell's hits; each execution writes only its own slot, and the
    // system applies them in sort-key order so that every hit counts whatever the thread count.
    // Slots past the query's count are left alone. The hits themselves go to the list of the
    // worker that tested the shell (hitsByWorker[worker], emptied by the system before each
    // update): a blast hitting a crowd grows one list that keeps its capacity, not a slot whose
    // shell is gone the next update.
    std::vector<HitRun>* hitsByShell = nullptr;
    std::vector<Hit>* hitsByWorker = nullptr;
    // Per sort key, the shell's impact of this update; each execution writes only its own. The
    // system carries them out after the hits, in sort-key order: the order a command buffer would
    // have played them back in.
    Impact* impacts = nullptr;
    // Per worker, the bodies in one splash, with room for a crowded blast from the start: a
    // worker's first blast late in the battle allocates nothing.
    struct alignas(64) Blast {  // a cache line of its own: filled body by body
        std::vector<eng::OverlapHit> bodies;
    };
    Blast* blastsByWorker = nullptr;

    void Execute(eng::Entity entity, eng::SortKey sortKey, ShellComponent& shell, const eng::LocalToWorld& transform);

    // The damage a victim takes from one shell: scaled by (penetration / armour) squared when that
    // is at most 1; a ratio that is not a number (0 against 0) deals the full amount.
    static float DamageAfterArmor(float damage, float penetration, const ArmorComponent* armor);
    // Makes the impact's effect, placed when its template has a transform, then destroys the shell.
    static void CarryOut(eng::EntityManager& em, const Impact& impact);

private:
    // Adds the victim's hit to `hits` unless the shell's hits so far (from `first` on) name it.
    void DamageVictim(eng::Entity victim, const ShellComponent& shell, std::vector<Hit>& hits, size_t first) const;
};
