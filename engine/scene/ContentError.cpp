/*
 * Joins the parts of an error into one line of text, leaving out the position when line is 0 and
 * the object, script or field when it is empty.
 */
#include "engine/scene/ContentError.h"

namespace eng {

std::string ContentError::ToString() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
    s += ": ";
    std::string where;
    if (!object.empty()) where += "object '" + object + "'";
    if (!script.empty()) where += (where.empty() ? "" : " ") + std::string("script '") + script + "'";
    if (!field.empty()) where += (where.empty() ? "" : " ") + std::string("field '") + field + "'";
    if (!where.empty()) s += where + ": ";
    return s + message;
}

}  // namespace eng
