#include "Preview/ModelLodGroup.h"

eng::LodGroup ModelLodGroup::Group() const {
    eng::LodGroup group;
    for (float height : levels) group.levels.push_back(eng::LodLevel{height});
    group.size = size;
    group.ForceLOD(forcedLevel);
    return group;
}
