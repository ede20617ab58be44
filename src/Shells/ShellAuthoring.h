#pragma once
#include "Shells/ShellType.h"
#include "engine/scene/ScriptType.h"
#include "engine/scene/TemplateRef.h"

class ShellAuthoring : public eng::Script {
public:
    ShellType type = ShellType::simple;
    float damage = 0;
    float penetration = 0;
    float splashRadius = 0;
    float speed = 0;
    float liveTime = 0;
    eng::TemplateRef vfxPrefab;  // the hit effect; may be empty

    static void Describe(eng::ScriptType<ShellAuthoring>& t) {
        // Content files name the script with "type", so this field goes by "shellType" there.
        t.Field("shellType", &ShellAuthoring::type);
        t.Field("damage", &ShellAuthoring::damage);
        t.Field("penetration", &ShellAuthoring::penetration);
        t.Field("splashRadius", &ShellAuthoring::splashRadius);
        t.Field("speed", &ShellAuthoring::speed);
        t.Field("liveTime", &ShellAuthoring::liveTime);
        t.Field("vfxPrefab", &ShellAuthoring::vfxPrefab);
    }
};
