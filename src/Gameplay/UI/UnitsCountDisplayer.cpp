/*
 * Writes the two numbers of each count into their labels, with no copy of them kept here.
 */
#include "Gameplay/UI/UnitsCountDisplayer.h"

#include <string>

#include "Gameplay/Victory/UnitsCountHandler.h"

void UnitsCountDisplayer::OnEnable() {
    if (handler) handler->UnitsCountChanged += {this, &UnitsCountDisplayer::SidesValueChanged};
}

void UnitsCountDisplayer::OnDisable() {
    if (handler) handler->UnitsCountChanged -= {this, &UnitsCountDisplayer::SidesValueChanged};
}

void UnitsCountDisplayer::SidesValueChanged(int side1, int side2) {
    // The first number is the player's side and the second the opposing one. Each label is tested
    // separately, so either can be left out.
    if (ourCountText) ourCountText->text = std::to_string(side1);
    if (enemyCountText) enemyCountText->text = std::to_string(side2);
}

void UnitsCountDisplayer::Inject(eng::InjectionType<UnitsCountDisplayer>& t) {
    t.Field("handler", &UnitsCountDisplayer::handler);
}
