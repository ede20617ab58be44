#pragma once
#include "Shells/ShellType.h"
#include "engine/ecs/ComponentType.h"
#include "engine/ecs/Entity.h"
#include "engine/math/Math.h"

// A flying shell. It carries nothing of the weapon that fired it, so it damages friend and foe.
struct ShellComponent {
    ShellType shellType = ShellType::simple;
    float damage = 0;
    float penetration = 0;
    float splashRadius = 0;
    float speed = 0;
    float liveTime = 0;
    float livingTimer = 0;
    bool shellInited = false;  // set by the first damage update that sees the shell
    eng::float3 previosFramePos{0, 0, 0};  // world position at the previous damage update
    bool haveVfxEffect = false;
    eng::Entity VfxPrefab;
};

ECS_ENTITY_FIELDS(ShellComponent, VfxPrefab);
