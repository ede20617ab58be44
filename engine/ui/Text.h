#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace eng {

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight,
                        LowerLeft, LowerCenter, LowerRight };

// A text label (UTF-8), drawn with the interface fonts at `fontSize` reference units. Labels let
// the pointer through unless they are made raycast targets.
class Text : public Graphic {
public:
    std::string text;
    float fontSize = 24.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    // Breaks lines at spaces to fit the width.
    bool wrap = false;

    Text() {
        raycastTarget = false;
        color = {0.196f, 0.196f, 0.196f};
    }

    void SetText(std::string value) { text = std::move(value); }

    static void Describe(ScriptType<Text>& t) {
        t.Base<Graphic>();
        t.Field("text", &Text::text);
        t.Field("fontSize", &Text::fontSize);
        t.Field("alignment", &Text::alignment);
        t.Field("wrap", &Text::wrap);
    }
};

}  // namespace eng
