#pragma once
#include <vector>

#include "engine/ui/PersistentCall.h"
#include "engine/scene/ScriptType.h"

namespace eng {

// Scene calls made once when the scene has started: at this script's first Update, so after the
// start callbacks of every object the scene began with (a screen that must open showing
// something, once the scripts it relies on have set themselves up). Content names it
// "StartCalls".
class StartCalls : public Script {
public:
    std::vector<PersistentCall> onStart;

    // Names every call that cannot be made, once, with the object.
    void Awake() override;
    void Update() override;

    static void Describe(ScriptType<StartCalls>& t) { t.Field("onStart", &StartCalls::onStart); }

private:
    bool made_ = false;
};

}  // namespace eng
