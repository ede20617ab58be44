/*
 * Folds the battle state into one running 64-bit hash, entity by entity in the order the manager
 * lists them. Values are reduced to 32-bit words, and a component's words follow its marker
 * number, so the result depends on the values and on their order. Adding, dropping or reordering a
 * field therefore changes the hashes, and earlier ones no longer compare.
 */
#include "WorldStateHash.h"

#include <bit>
#include <cstdio>

#include "Combat/DeadTag.h"
#include "Combat/HealthComponent.h"
#include "Combat/OwnerComponent.h"
#include "Combat/RotationComponent.h"
#include "Combat/TargetMovementComponent.h"
#include "Combat/UnitComponent.h"
#include "Combat/WeaponComponent.h"
#include "Shells/ShellComponent.h"
#include "engine/navigation/AgentBody.h"
#include "engine/transforms/Transforms.h"

namespace {

// FNV-1a over 32-bit words.
class Hasher {
public:
    // Takes the low byte first by shifting, not by reading memory, so the machine's byte order
    // plays no part: 0x01020304 goes in as 04, 03, 02, 01.
    void Word(uint32_t w) {
        for (int i = 0; i < 4; ++i) {
            h_ ^= (w >> (8 * i)) & 0xFFu;
            h_ *= 1099511628211ull;
        }
    }
    void Int(int32_t v) { Word(uint32_t(v)); }
    void Bool(bool b) { Word(b ? 1u : 0u); }
    // Uses the exact bits, so the smallest rounding difference shows; 0.0 and -0.0 hash
    // differently though they compare equal.
    void Float(float f) { Word(std::bit_cast<uint32_t>(f)); }
    void Float3(const eng::float3& v) { Float(v.x), Float(v.y), Float(v.z); }
    void Quat(const eng::quaternion& q) { Float(q.x), Float(q.y), Float(q.z), Float(q.w); }
    void Handle(eng::Entity e) { Int(e.Index), Int(e.Version); }
    uint64_t Value() const { return h_; }

private:
    uint64_t h_ = 14695981039346656037ull;
};

// A marker word per component kind, so that a missing component never reads as another's fields.
template <class T, class F>
void Section(Hasher& h, const eng::EntityManager& em, eng::Entity e, uint32_t tag, F&& fields) {
    // An absent component adds no words at all. Tags must stay distinct: an owner value of 3 gives
    // the words 2, 3 and a unit type of 3 gives 3, 3.
    if (const T* c = em.GetComponentPtr<T>(e)) {
        h.Word(tag);
        fields(*c);
    }
}

}  // namespace

uint64_t WorldStateHash::Of(const eng::EntityManager& em) {
    Hasher h;
    for (eng::Entity e : em.GetAllEntities()) {
        if (em.HasComponent<eng::Prefab>(e)) continue;
        // Marks where an entity begins, since the number of words before it varies.
        h.Word(0xE0E0E0E0u);
        h.Handle(e);
        Section<eng::LocalTransform>(h, em, e, 1, [&](const eng::LocalTransform& t) {
            h.Float3(t.Position), h.Quat(t.Rotation), h.Float(t.Scale);
        });
        Section<OwnerComponent>(h, em, e, 2, [&](const OwnerComponent& o) { h.Int(int32_t(o.owner)); });
        Section<UnitComponent>(h, em, e, 3, [&](const UnitComponent& u) { h.Int(int32_t(u.type)); });
        Section<HealthComponent>(h, em, e, 4, [&](const HealthComponent& c) {
            h.Float(c.currentHealth), h.Float(c.maxHealth);
        });
        Section<WeaponComponent>(h, em, e, 5, [&](const WeaponComponent& w) {
            h.Float(w.timeAfterFirePassed), h.Int(w.currentAmmo), h.Handle(w.TargetEnemy);
            // The generator's state is included, so runs that have drawn differently from it
            // differ before a shot shows it.
            h.Bool(w.randomInited), h.Word(w.random.state);
        });
        Section<RotationComponent>(h, em, e, 6, [&](const RotationComponent& r) {
            h.Quat(r.targetRotation), h.Bool(r.rotationEnabled);
        });
        Section<TargetMovementComponent>(h, em, e, 7, [&](const TargetMovementComponent& m) {
            h.Float3(m.moveTargetPosition), h.Bool(m.isStoped);
        });
        Section<eng::AgentBody>(h, em, e, 8, [&](const eng::AgentBody& b) {
            h.Float3(b.Force), h.Float3(b.Velocity), h.Float3(b.Destination), h.Float(b.RemainingDistance);
            h.Bool(b.IsStopped);
        });
        Section<ShellComponent>(h, em, e, 9, [&](const ShellComponent& s) {
            h.Float(s.livingTimer), h.Bool(s.shellInited), h.Float3(s.previosFramePos);
        });
        // Only the tag's presence counts, so the marker stands alone.
        if (em.HasComponent<DeadTag>(e)) h.Word(10);
    }
    return h.Value();
}

std::string WorldStateHash::ToHex(uint64_t hash) {
    // Sixteen digits and the terminating null; short values are padded, so 0xAB becomes
    // 00000000000000ab.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
