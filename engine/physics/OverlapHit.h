/*
 * One body found by a sphere overlap; -1 means no body.
 */
#pragma once
#include <cstdint>

#include "engine/ecs/Entity.h"

namespace eng {

struct OverlapHit {
    eng::Entity Entity;
    int32_t BodyIndex = -1;
};

}  // namespace eng
