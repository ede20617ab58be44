/*
 * Rebuilds the inherited levels from levelHeights on every call, so repeated calls add no
 * duplicates.
 */
#include "Preview/ModelLodGroup.h"

eng::LodGroup& ModelLodGroup::Group() {
    levels.clear();
    for (float height : levelHeights) levels.push_back(eng::LodLevel{height});
    return *this;
}
