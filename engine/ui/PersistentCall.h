#pragma once
#include <cstdint>
#include <string>

#include "engine/scene/Script.h"
#include "engine/scene/StructType.h"

namespace eng {

// One call a control makes, set in the scene: a public operation of a script, by name, with the
// argument the operation takes (if it takes one):
//   { "target": {"object": "HUD/Country Changer", "script": "CountryChangerUI"},
//     "method": "SelectCountry", "bool": true }
// An operation that takes a script is given one by reference, as any script field is:
//   "object": {"template": "catalogue/ger/Rifleman", "script": "UnitPreviewer"}
// Which operations can be named is up to each script type (see BindingRegistry).
struct PersistentCall {
    Script* target = nullptr;
    std::string method;
    bool boolArgument = false;
    int32_t intArgument = 0;
    float floatArgument = 0.0f;
    std::string stringArgument;
    Script* objectArgument = nullptr;

    static void Describe(StructType<PersistentCall>& t) {
        t.Field("target", &PersistentCall::target);
        t.Field("method", &PersistentCall::method);
        t.Field("bool", &PersistentCall::boolArgument);
        t.Field("int", &PersistentCall::intArgument);
        t.Field("float", &PersistentCall::floatArgument);
        t.Field("string", &PersistentCall::stringArgument);
        t.Field("object", &PersistentCall::objectArgument);
    }
};

}  // namespace eng
