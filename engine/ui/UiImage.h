#pragma once
#include "engine/scene/SpriteRef.h"
#include "engine/ui/Graphic.h"

namespace eng {

enum class ImageType { Simple, Filled };

// A picture (or a plain rectangle of its colour when it has none), tinted by its colour. A
// filled image shows only the part `fillAmount` of its width, from the left: progress bars. With
// `preserveAspect` a simple image's picture keeps its proportions, as large as fits and centred
// in the rectangle (a square unit icon on a wide button). Content names it "Image".
class UiImage : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    float fillAmount = 1.0f;
    bool preserveAspect = false;

    void SetSprite(const SpriteRef& s) { sprite = s; }

    static void Describe(ScriptType<UiImage>& t) {
        t.Base<Graphic>();
        t.Field("sprite", &UiImage::sprite);
        t.Field("imageType", &UiImage::type);
        t.Field("fillAmount", &UiImage::fillAmount);
        t.Field("preserveAspect", &UiImage::preserveAspect);
    }
};

}  // namespace eng
