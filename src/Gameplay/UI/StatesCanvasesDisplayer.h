#pragma once
#include <vector>

#include "engine/scene/ScriptType.h"
#include "engine/ui/Canvas.h"

class GameStatesMachine;

// Swaps the preparation canvases for the playing ones when the battle starts. Nothing swaps them
// back; which are visible at first is the scene's business.
class StatesCanvasesDisplayer : public eng::Script {
public:
    GameStatesMachine* machine = nullptr;
    std::vector<eng::Canvas*> preparationStateCanvases;
    std::vector<eng::Canvas*> playingStateCanvases;

    void OnEnable() override;
    void OnDisable() override;
    void BattleStarted();

    static void Describe(eng::ScriptType<StatesCanvasesDisplayer>& t) {
        t.Field("preparationStateCanvases", &StatesCanvasesDisplayer::preparationStateCanvases);
        t.Field("playingStateCanvases", &StatesCanvasesDisplayer::playingStateCanvases);
    }
    static void Inject(eng::InjectionType<StatesCanvasesDisplayer>& t);
};
