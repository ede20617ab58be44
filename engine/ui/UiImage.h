#pragma once
#include "engine/scene/SpriteRef.h"
#include "engine/ui/Graphic.h"

namespace eng {

enum class ImageType { Simple, Filled };

// A picture (or a plain rectangle of its colour when it has none), tinted by its colour. A
// filled image shows only the part `fillAmount` of its width, from the left: progress bars.
// Content names it "Image".
class UiImage : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f;

    void SetSprite(const SpriteRef& s) { sprite = s; }

    static void Describe(ScriptType<UiImage>& t) {
        t.Base<Graphic>();
        t.Field("sprite", &UiImage::sprite);
        t.Field("imageType", &UiImage::type);
        t.Field("fillAmount", &UiImage::fillAmount);
    }
};

}  // namespace eng
