#pragma once
#include "engine/scene/ScriptType.h"
#include "engine/ui/Canvas.h"

class GameStatusHandler;

// Shows the defeat or the victory canvas over whatever is visible when the battle is decided.
class GameStatusUIController : public eng::Script {
public:
    GameStatusHandler* handler = nullptr;
    eng::Canvas* defeatedCanvas = nullptr;
    eng::Canvas* victoryCanvas = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void Defeated();
    void Victory();

    static void Describe(eng::ScriptType<GameStatusUIController>& t) {
        t.Field("defeatedCanvas", &GameStatusUIController::defeatedCanvas);
        t.Field("victoryCanvas", &GameStatusUIController::victoryCanvas);
    }
    static void Inject(eng::InjectionType<GameStatusUIController>& t);
};
