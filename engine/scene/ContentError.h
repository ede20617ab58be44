#pragma once
#include <string>

namespace eng {

// One problem in a content file, reported to the author. Line and column are 1-based; 0 when
// the problem concerns the file as a whole.
struct ContentError {
    std::string file;    // as opened: "content/templates/units/Tank.json"
    int line = 0;
    int column = 0;
    std::string object;  // object path in the file: "Tank/Turret"
    std::string script;  // script type name, when the problem is in a script
    std::string field;   // field path: "attackDistance", "availableForSpawnUnits[1].unit"
    std::string message;

    // "content/templates/units/Tank.json:12:5: object 'Tank/Turret' script 'TurretAuthoring'
    //  field 'attackDistance': expected a number, got string"
    std::string ToString() const;
};

}  // namespace eng
