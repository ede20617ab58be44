#pragma once
#include "engine/scene/ScriptType.h"
#include "engine/scene/TemplateRef.h"

// On a unit template: the death-sound object of this unit kind.
class OnDeadAudioPlayerAuthoring : public eng::Script {
public:
    eng::TemplateRef audioSourcePrefab;

    static void Describe(eng::ScriptType<OnDeadAudioPlayerAuthoring>& t) {
        t.Field("audioSourcePrefab", &OnDeadAudioPlayerAuthoring::audioSourcePrefab);
    }
};
