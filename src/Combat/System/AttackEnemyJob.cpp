#include "Combat/System/AttackEnemyJob.h"

#include <cmath>

#include "Constants/Constants.h"

using eng::float3;
namespace math = eng::math;

float AttackEnemyJob::Heading(const eng::quaternion& rotation) { return math::yawDegrees(rotation); }

float AttackEnemyJob::HeadingDifference(float a, float b) {
    float d = std::fabs(a - b);
    return d > 180.0f ? 360.0f - d : d;
}

bool AttackEnemyJob::FacesAimLiteral(const eng::LocalToWorld& transform, const eng::quaternion& aim) {
    return !(HeadingDifference(Heading(transform.Rotation()), Heading(aim)) > 10.0f);
}

bool AttackEnemyJob::FacesAim(const eng::LocalToWorld& transform, const eng::quaternion& aim) {
    // In double, so that nothing overflows and the rounding stays far below the margin. Negated
    // tests, so that NaNs go to the literal test.
    using d3 = glm::dvec3;
    const d3 x(transform.Value[0]), y(transform.Value[1]), z(transform.Value[2]);
    const double lx = glm::dot(x, x), ly = glm::dot(y, y), lz = glm::dot(z, z);
    // Columns long enough to normalise, at right angles within 1e-5 and not mirrored: the literal
    // rotation's forward axis is then the matrix's z column to within about 1e-5 radians.
    constexpr double Short = 1e-30, Skew = 1e-10;
    if (!(lx > Short && ly > Short && lz > Short && lx < 1e60 && ly < 1e60 && lz < 1e60))
        return FacesAimLiteral(transform, aim);
    const double xy = glm::dot(x, y), yz = glm::dot(y, z), xz = glm::dot(x, z);
    if (!(xy * xy <= Skew * lx * ly && yz * yz <= Skew * ly * lz && xz * xz <= Skew * lx * lz &&
          glm::dot(glm::cross(x, y), z) > 0))
        return FacesAimLiteral(transform, aim);
    // The aim's forward axis, scaled by its squared length n: the literal normalises first.
    const double qx = aim.x, qy = aim.y, qz = aim.z, qw = aim.w;
    const double n = qx * qx + qy * qy + qz * qz + qw * qw;
    if (!(n > Short && n < 1e60)) return FacesAimLiteral(transform, aim);
    const double ax = 2 * (qx * qz + qw * qy), az = n - 2 * (qx * qx + qy * qy);
    // Both axes at least a fifth horizontal (pitch under about 78 degrees): far from the steep case
    // the literal yaw treats apart, and a heading error of at most five times the axis error.
    const double hw = z.x * z.x + z.z * z.z, ha = ax * ax + az * az;
    constexpr double Level = 0.04;
    if (!(hw >= Level * lz && ha >= Level * n * n)) return FacesAimLiteral(transform, aim);
    // The cosine of the angle between the horizontal directions, against 10 degrees +- 0.1.
    const double c = (z.x * ax + z.z * az) / std::sqrt(hw * ha);
    constexpr double within = 0.9851093261547739;  // cos(9.9 degrees)
    constexpr double beyond = 0.9845031799744366;  // cos(10.1 degrees)
    if (c >= within) return true;
    if (c <= beyond) return false;
    return FacesAimLiteral(transform, aim);
}

float3 AttackEnemyJob::AimPoint(const eng::LocalToWorld& target) {
    return target.Position() + float3(0, Constants::defaltSizeOffset, 0);
}

void AttackEnemyJob::Execute(eng::SortKey sortKey, const eng::LocalToWorld& transform, RotationComponent& rotation,
                             WeaponComponent& weapon, const OwnerComponent& owner, const eng::LocalToWorld* target,
                             const eng::quaternion& aim) {
    Shot& out = shots[sortKey.Value];
    out.fired = false;
    // The timer runs every frame, target or not.
    weapon.timeAfterFirePassed += deltaTime;
    weapon.lineOfFireBlocked = false;

    if (!target) {
        rotation.rotationEnabled = false;
        return;
    }

    // Aim even when the weapon cannot fire, so it keeps turning during reloads.
    const float3 ownPosition = transform.Position();
    const float3 aimPoint = AimPoint(*target);
    rotation.targetRotation = aim;
    rotation.rotationEnabled = true;

    // A refill made here stays even when a later test holds fire.
    if (!weapon.IsReadyToFire()) return;

    if (math::distance(ownPosition, aimPoint) >= weapon.attackDistance + 5.0f) return;

    if (!FacesAim(transform, rotation.targetRotation)) return;

    const float3 muzzle = ownPosition + transform.Forward() * weapon.spawnShellOffset.x +
                          float3(0, weapon.spawnShellOffset.y, 0);
    eng::RaycastHit hit;
    if (physicsWorld && physicsWorld->CastRay(eng::RaycastInput{muzzle, aimPoint}, hit)) {
        // Wrecks, ownerless obstacles and friends (the shooter's own body too) hold fire.
        const bool wreck = deadEntities.HasComponent(hit.Entity);
        const OwnerComponent* hitOwner = entitiesWithOwners.TryGetPtr(hit.Entity);
        const bool owned = hitOwner != nullptr;
        if (wreck || (owned && hitOwner->owner == owner.owner)) {
            weapon.lineOfFireBlocked = true;
            return;
        }
        if (!owned) return;
    }

    weapon.Fire();

    // Seeded once, at the weapon's first shot.
    if (!weapon.randomInited) {
        weapon.random = eng::Random::CreateFromIndex(uint32_t(sortKey.Value));
        weapon.randomInited = true;
    }
    const float rx = weapon.random.NextFloat(-weapon.accuracy, weapon.accuracy);
    const float ry = weapon.random.NextFloat(-weapon.accuracy, weapon.accuracy);
    const float rz = weapon.random.NextFloat(-weapon.accuracy, weapon.accuracy);
    const float3 spreadPoint = aimPoint + float3(rx, ry, rz);

    out.fired = true;
    out.templates[0] = weapon.ShellPrefab;
    out.templates[1] = weapon.haveVfxEffect ? weapon.VfxPrefab : eng::Entity::Null();
    out.templates[2] = weapon.haveSoundEffect ? weapon.shootSoundEffectPrefab : eng::Entity::Null();
    out.transform = eng::LocalTransform::FromPositionRotation(muzzle, math::lookRotation(spreadPoint - muzzle));
}

void AttackEnemyJob::Take(eng::EntityManager& em, Shot& shot) {
    for (int i = 0; i < 3; ++i) {
        const eng::Entity prefab = shot.templates[i];
        shot.copies[i] = prefab.IsNull() ? eng::Entity::Null() : em.TakeInstance(prefab);
        if (!shot.copies[i].IsNull() || prefab.IsNull()) continue;
        // A template with a group (or a missing one, which makes nothing) is made whole here.
        if (auto* transform = em.GetComponentPtr<eng::LocalTransform>(em.Instantiate(prefab)))
            *transform = shot.transform;
    }
}

void AttackEnemyJob::Fill(eng::EntityManager& em, const Shot& shot) {
    for (int i = 0; i < 3; ++i) {
        if (shot.copies[i].IsNull()) continue;
        em.FillInstance(shot.copies[i], shot.templates[i]);
        // A copy without a transform stays as made.
        if (auto* transform = em.GetComponentPtr<eng::LocalTransform>(shot.copies[i])) *transform = shot.transform;
    }
}
