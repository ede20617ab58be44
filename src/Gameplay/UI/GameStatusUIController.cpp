/*
 * Activates one of two canvases when the status handler raises defeat or victory. It listens from
 * OnEnable to OnDisable, and nothing here hides a canvas again.
 */
#include "Gameplay/UI/GameStatusUIController.h"

#include "Gameplay/Victory/GameStatusHandler.h"
#include "engine/scene/GameObject.h"

void GameStatusUIController::OnEnable() {
    if (!handler) return;
    handler->Defeated += {this, &GameStatusUIController::Defeated};
    handler->Victory += {this, &GameStatusUIController::Victory};
}

void GameStatusUIController::OnDisable() {
    // The handler must still be the one subscribed to in OnEnable, or the listeners would stay on
    // the old one.
    if (!handler) return;
    handler->Defeated -= {this, &GameStatusUIController::Defeated};
    handler->Victory -= {this, &GameStatusUIController::Victory};
}

void GameStatusUIController::Defeated() {
    if (defeatedCanvas) defeatedCanvas->GetGameObject().SetActive(true);
}

void GameStatusUIController::Victory() {
    if (victoryCanvas) victoryCanvas->GetGameObject().SetActive(true);
}

void GameStatusUIController::Inject(eng::InjectionType<GameStatusUIController>& t) {
    t.Field("handler", &GameStatusUIController::handler);
}
