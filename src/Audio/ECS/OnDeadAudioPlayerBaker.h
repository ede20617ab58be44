/*
 * Declares the baker that turns an OnDeadAudioPlayerAuthoring into an OnDeadAudioPlayComponent.
 */
#pragma once
#include "Audio/ECS/OnDeadAudioPlayerAuthoring.h"
#include "engine/scene/Baker.h"

class OnDeadAudioPlayerBaker : public eng::Baker<OnDeadAudioPlayerAuthoring> {
public:
    void Bake(const OnDeadAudioPlayerAuthoring& authoring) override;
};
