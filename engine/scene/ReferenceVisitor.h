#pragma once

namespace eng {

class GameObject;
class Script;
struct TemplateRef;
struct SpriteRef;
struct AudioClipRef;

// Walks the reference fields of a script (through lists and nested structs). Instantiate uses it
// to point copies at copies; a baker can use it to find the templates an object depends on.
class ReferenceVisitor {
public:
    virtual ~ReferenceVisitor() = default;
    virtual void VisitObject(GameObject*& ref) {}
    // The codec converts back to the field's own pointer type; a replacement must be of that type.
    virtual void VisitScript(Script*& ref) {}
    virtual void VisitTemplate(TemplateRef& ref) {}
    virtual void VisitSprite(SpriteRef& ref) {}
    virtual void VisitClip(AudioClipRef& ref) {}
};

}  // namespace eng
