#pragma once
#include "Shells/ShellComponent.h"
#include "engine/ecs/Ecs.h"

// Ages each shell and destroys it when its life time has run out.
struct DestroyShellsJob {
    float deltaTime = 0;
    eng::EntityCommandBuffer::ParallelWriter ECB;

    void Execute(eng::Entity entity, eng::SortKey sortKey, ShellComponent& shell) {
        shell.livingTimer += deltaTime;
        if (shell.livingTimer >= shell.liveTime) ECB.DestroyEntity(sortKey, entity);
    }
};
