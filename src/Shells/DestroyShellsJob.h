#pragma once
#include "Shells/ShellComponent.h"
#include "engine/ecs/Ecs.h"

// Ages each shell and marks it for destruction when its life time has run out.
struct DestroyShellsJob {
    float deltaTime = 0;
    // Per sort key: the shell when its time ran out this update, else null.
    eng::Entity* expired = nullptr;

    void Execute(eng::Entity entity, eng::SortKey sortKey, ShellComponent& shell) const {
        shell.livingTimer += deltaTime;
        expired[sortKey.Value] = shell.livingTimer >= shell.liveTime ? entity : eng::Entity::Null();
    }
};
