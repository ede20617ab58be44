#pragma once
#include "ContinueLoadingScene.h"
#include "engine/scene/ScriptType.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

// The loading display: a percentage with one decimal and a bar filled to the progress.
class LoadingUiSetter : public eng::Script {
public:
    ContinueLoadingScene* loader = nullptr;
    eng::UiImage* progressImage = nullptr;
    eng::Text* progressText = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(eng::ScriptType<LoadingUiSetter>& t) {
        t.Field("loader", &LoadingUiSetter::loader);
        t.Field("progressImage", &LoadingUiSetter::progressImage);
        t.Field("progressText", &LoadingUiSetter::progressText);
    }

private:
    void SetLoadingProgress(float progress);
};
