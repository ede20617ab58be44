#pragma once
// A fingerprint of the battle's state: every live (non-template) entity in entity order, with its
// handle and the battle components it carries, field by field (positions and rotations, health,
// weapon state and target, turning, movement orders, agent motion, owner, dead tag, shells).
// Fields are hashed by value, never as raw struct bytes, so padding, pointers and the order in
// which worker threads ran cannot change it; two runs of one battle agree exactly when their
// states do.
#include <cstdint>
#include <string>

#include "engine/ecs/Ecs.h"

class WorldStateHash {
public:
    static uint64_t Of(const eng::EntityManager& entities);
    // Sixteen lower-case hex digits.
    static std::string ToHex(uint64_t hash);
};
