/*
 * Makes and copies scripts through the function pointers ScriptType sets per type.
 */
#include "engine/scene/ScriptTypeInfo.h"

#include "engine/scene/Script.h"

namespace eng {

std::unique_ptr<Script> ScriptTypeInfo::Create() const { return create_ ? create_() : nullptr; }

std::unique_ptr<Script> ScriptTypeInfo::Clone(const Script& original) const {
    if (clone_) return clone_(original);
    std::unique_ptr<Script> copy = Create();
    // Field accessors cast the void pointer back to Script*, so pass exactly that.
    if (copy) CopyFields(static_cast<Script*>(copy.get()), &original);
    return copy;
}

}  // namespace eng
