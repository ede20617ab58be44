/*
 * Passes a button press on to the scene's list shower, where pressing the country already shown
 * changes nothing.
 */
#include "Preview/CountrySelectorUI.h"

#include "Preview/PreviewerListShower.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

void CountrySelectorUI::Awake() { listShower = GetGameObject().GetScene().FindObjectOfType<PreviewerListShower>(); }

void CountrySelectorUI::Select() {
    if (listShower) listShower->SelectCountry(country, true);
}
