/*
 * Declares the script that puts both sides' unit counts on screen, fed by the counter's event.
 */
#pragma once
#include "engine/scene/ScriptType.h"
#include "engine/ui/Text.h"

class UnitsCountHandler;

// Shows the living units of both sides after every count while enabled.
class UnitsCountDisplayer : public eng::Script {
public:
    // Registered in Inject, while the two labels are registered in Describe. If it is null,
    // enabling subscribes to nothing.
    UnitsCountHandler* handler = nullptr;
    eng::Text* ourCountText = nullptr;
    eng::Text* enemyCountText = nullptr;

    void OnEnable() override;
    void OnDisable() override;
    void SidesValueChanged(int side1, int side2);

    static void Describe(eng::ScriptType<UnitsCountDisplayer>& t) {
        t.Field("ourCountText", &UnitsCountDisplayer::ourCountText);
        t.Field("enemyCountText", &UnitsCountDisplayer::enemyCountText);
    }
    static void Inject(eng::InjectionType<UnitsCountDisplayer>& t);
};
