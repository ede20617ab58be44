/*
 * Checks two scripts that write into text labels: one fills a value into a localized pattern, the
 * other shows a slider as a percentage. The label tests build the script on an inactive object,
 * then switch the object, the value and the locale in different orders. Activation is the step
 * that matters, because the script finds its text and starts showing values only then.
 */
#include "UI/DynamicLocalizedString.h"

#include <gtest/gtest.h>

#include "InterfaceScene.h"
#include "UI/SliderAddition.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

class DynamicLabel : public ::testing::Test {
protected:
    InterfaceScene s;

    // An inactive object with the label, pointed at the money pattern ("Money: {0}").
    DynamicLocalizedString& MakeLabel() {
        // Created inactive so that the pattern, the settings and, in one test, the target text are
        // all set before the script is first enabled.
        eng::GameObject& o = s.Object("Money", false);
        auto script = std::make_unique<DynamicLocalizedString>();
        script->localization = eng::LocalizedString("MainStringTable", "MoneyPattern");
        script->localization.settings = &s.localization;
        return static_cast<DynamicLocalizedString&>(o.AddScript(std::move(script), eng::ScriptType<DynamicLocalizedString>::Get()));
    }
    static std::string Shown(const DynamicLocalizedString& l) { return l.GetGameObject().GetScript<eng::Text>()->text; }
};

TEST_F(DynamicLabel, AttachingItAttachesATextLabelAndShowsThePatternWithTheValue) {
    s.Initialise();
    DynamicLocalizedString& label = MakeLabel();
    label.GetGameObject().SetActive(true);
    ASSERT_NE(label.text, nullptr);
    EXPECT_EQ(label.text, label.GetGameObject().GetScript<eng::Text>());
    label.SetDynamicValue("250");
    EXPECT_EQ(Shown(label), "Money: 250");
    // The selected locale changes: the same value in the other pattern.
    s.SelectLocale("ru");
    EXPECT_EQ(Shown(label), "Деньги: 250");
    s.SelectLocale("ja");
    EXPECT_EQ(Shown(label), "資金: 250");
}

// The value, the enabling and the strings arrive in that order, and the text must stay empty until
// the last of them is there.
TEST_F(DynamicLabel, BeforeTheLocalizationIsReadyTheTextComesWhenItIs) {
    DynamicLocalizedString& label = MakeLabel();
    label.SetDynamicValue("1000");  // before the first enabling: kept for it
    label.GetGameObject().SetActive(true);
    EXPECT_EQ(Shown(label), "");
    s.Frame();  // the render slot completes the initialisation
    EXPECT_EQ(Shown(label), "Money: 1000");
}

TEST_F(DynamicLabel, ADisabledLabelKeepsItsTextAndShowsTheLatestValueWhenEnabledAgain) {
    s.Initialise();
    DynamicLocalizedString& label = MakeLabel();
    label.GetGameObject().SetActive(true);
    label.SetDynamicValue("1000");
    label.SetEnabled(false);
    // Neither the values nor the locale change may reach the text while disabled. Enabling then
    // shows the last value, 750, in the current language; 900 is never shown.
    label.SetDynamicValue("900");
    label.SetDynamicValue("750");
    s.SelectLocale("de");
    EXPECT_EQ(Shown(label), "Money: 1000");
    label.SetEnabled(true);
    EXPECT_EQ(Shown(label), "Geld: 750");
    EXPECT_EQ(label.dynamicValue, "750");
}

TEST_F(DynamicLabel, ALabelNamedInTheSceneIsUsedInsteadOfItsOwn) {
    s.Initialise();
    eng::Text& other = s.Object("Elsewhere").AddScript<eng::Text>();
    DynamicLocalizedString& label = MakeLabel();
    // Set before activation, so the script keeps this target and its own label stays empty.
    label.text = &other;
    label.GetGameObject().SetActive(true);
    label.SetDynamicValue("5");
    EXPECT_EQ(other.text, "Money: 5");
    EXPECT_EQ(Shown(label), "");
}

TEST(SliderPercent, TheValueAsAPercentWithOneDecimalOnlyWhenItChanges) {
    InterfaceScene s;
    eng::GameObject& o = s.Object("Volume", false);
    auto& slider = o.AddScript<eng::Slider>();
    // Set silently and before the addition exists, so the text can only change through a later
    // SetValue.
    slider.SetValueWithoutNotify(0.3f);
    eng::Text& percent = s.Object("Percent").AddScript<eng::Text>();
    percent.text = "scene text";
    auto& addition = o.AddScript<SliderAddition>();
    addition.percentText = &percent;
    o.SetActive(true);
    EXPECT_EQ(addition.slider, &slider);
    EXPECT_EQ(percent.text, "scene text");  // not written when enabled
    struct Case {
        float value;
        const char* shown;
    };
    // Values are rounded to one decimal: 0.0004 is 0.04 % and shows 0.0, while 0.9999 is 99.99 %
    // and shows 100.0. Each value differs from the one before, so every call counts as a change.
    for (Case c : {Case{0.5f, "50.0 %"}, Case{1.0f, "100.0 %"}, Case{0.0004f, "0.0 %"}, Case{0.123f, "12.3 %"},
                   Case{0.0f, "0.0 %"}, Case{0.9999f, "100.0 %"}}) {
        slider.SetValue(c.value);
        EXPECT_EQ(percent.text, c.shown) << c.value;
    }
    // The system's culture decides the separator.
    eng::NumberFormat::SetDecimalSeparator(',');
    slider.SetValue(0.456f);
    EXPECT_EQ(percent.text, "45,6 %");
}

}  // namespace
