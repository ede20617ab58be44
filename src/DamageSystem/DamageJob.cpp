#include "DamageSystem/DamageJob.h"

#include <algorithm>
#include <cmath>

#include "engine/ecs/ThreadPool.h"

float DamageJob::DamageAfterArmor(float damage, float penetration, const ArmorComponent* armor) {
    if (!armor) return damage;
    const float ratio = penetration / armor->armorValue;
    const float f = ratio * ratio;
    // Armour never raises damage; a NaN ratio fails the test and so deals the full amount.
    return f <= 1.0f ? damage * f : damage;
}

void DamageJob::DamageVictim(eng::Entity victim, const ShellComponent& shell, std::vector<Hit>& hits,
                             size_t first) const {
    if (!entitiesWithHealth.HasComponent(victim) || deadEntities.HasComponent(victim)) return;
    // One shell damages a victim once, however often its splash lists it.
    if (std::any_of(hits.begin() + std::ptrdiff_t(first), hits.end(), [&](const Hit& h) { return h.victim == victim; }))
        return;
    ArmorComponent armor;
    const bool armored = armoredEntities.TryGetComponent(victim, armor);
    const float amount = DamageAfterArmor(shell.damage, shell.penetration, armored ? &armor : nullptr);
    if (std::isnan(amount)) return;
    hits.push_back({victim, amount, &entitiesWithHealth[victim]});
}

void DamageJob::Execute(eng::Entity entity, eng::SortKey sortKey, ShellComponent& shell,
                        const eng::LocalToWorld& transform) {
    const int worker = eng::ThreadPool::CurrentWorkerIndex();
    std::vector<Hit>& hits = hitsByWorker[worker];
    HitRun& run = (*hitsByShell)[size_t(sortKey.Value)];
    run = {worker, uint32_t(hits.size()), 0};  // the slots hold an earlier update's run and impact
    Impact& impact = impacts[size_t(sortKey.Value)];
    impact.hit = false;
    const eng::float3 position = transform.Position();
    // The first update only samples: the shell's world matrix was set at the muzzle last frame.
    if (!shell.shellInited) {
        shell.previosFramePos = position;
        shell.shellInited = true;
        return;
    }
    const eng::float3 start = shell.previosFramePos;
    shell.previosFramePos = position;

    eng::RaycastHit hit;
    if (!physicsWorld || !physicsWorld->CastRay(eng::RaycastInput{start, position}, hit)) return;

    if (shell.shellType == ShellType::splash) {
        // Full damage to every body in the sphere; the body hit counts only if it is listed.
        std::vector<eng::OverlapHit>& bodies = blastsByWorker[worker].bodies;
        physicsWorld->OverlapSphere(hit.Position, shell.splashRadius, bodies);
        for (const eng::OverlapHit& body : bodies) DamageVictim(body.Entity, shell, hits, run.first);
    } else {
        DamageVictim(hit.Entity, shell, hits, run.first);
    }
    run.count = uint32_t(hits.size()) - run.first;

    // The effect stands where the shell is now, not where it hit.
    impact = {true, entity, shell.haveVfxEffect ? shell.VfxPrefab : eng::Entity::Null(),
              shell.haveVfxEffect ? eng::LocalTransform::FromPositionRotation(position, transform.Rotation())
                                  : eng::LocalTransform{}};
}

void DamageJob::CarryOut(eng::EntityManager& em, const Impact& impact) {
    if (!impact.effect.IsNull())
        if (auto* placed = em.GetComponentPtr<eng::LocalTransform>(em.Instantiate(impact.effect)))
            *placed = impact.effectTransform;
    em.DestroyEntity(impact.shell);
}
