/*
 * Turns an authored shell into a ShellComponent on a dynamic entity, copying its settings and
 * starting its flight state afresh.
 */
#include "Shells/ShellBaker.h"

#include "Shells/ShellComponent.h"

void ShellBaker::Bake(const ShellAuthoring& a) {
    eng::Entity e = GetEntity(eng::TransformUsageFlags::Dynamic);
    ShellComponent shell;
    shell.shellType = a.type;
    shell.damage = a.damage;
    shell.penetration = a.penetration;
    shell.splashRadius = a.splashRadius;
    shell.speed = a.speed;
    shell.liveTime = a.liveTime;
    shell.livingTimer = 0;
    // Stays false until the first damage update, so the zero position below does not yet stand for
    // a place the shell has been.
    shell.shellInited = false;
    shell.previosFramePos = {0, 0, 0};
    shell.haveVfxEffect = a.vfxPrefab.IsSet();
    shell.VfxPrefab = GetEntity(a.vfxPrefab, eng::TransformUsageFlags::Dynamic);
    AddComponent(e, shell);
}
