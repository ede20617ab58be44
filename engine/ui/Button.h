#pragma once
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/PersistentCall.h"
#include "engine/ui/Selectable.h"

namespace eng {

// A control that is clicked: pressed and released over it while it is interactable. A click
// makes the scene's calls in `onClick`, in order, then tells the listeners of `clicked`.
class Button : public Selectable {
public:
    std::vector<PersistentCall> onClick;
    // Code listeners (a click sound); a copy of the button starts without them.
    Event<> clicked;

    // Names every call that cannot be made, once, with the button's object.
    void Awake() override;
    // What a click does (the interface calls it; tests may too).
    void Press();

    static void Describe(ScriptType<Button>& t) {
        t.Base<Selectable>();
        t.Field("onClick", &Button::onClick);
    }
};

}  // namespace eng
