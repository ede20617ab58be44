/*
 * Drives the interface with scripted mouse and touch input, frame by frame, and checks which bound
 * operations run, how often and in what order. Buttons reach the Counter script's methods by name
 * through the BindingRegistry, and Counter logs each call as a string that the tests compare with
 * an expected list. Gestures are queued on the scripted pointer and take effect only as frames
 * run, so a test needs enough frames after each one. Screen rectangles are asked for after a first
 * frame. The closing slider value test needs no scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "engine/ui/BindingRegistry.h"
#include "engine/ui/Slider.h"
#include "engine/ui/StartCalls.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

// A script with operations a scene can bind to buttons.
class Counter : public Script {
public:
    std::vector<std::string> calls;
    void Hit() { calls.push_back("Hit"); }
    void Add(int32_t n) { calls.push_back("Add " + std::to_string(n)); }
    void Flag(bool on) { calls.push_back(on ? "Flag on" : "Flag off"); }
    // std::to_string prints a float with six decimals, so 0.5 is logged as "Scale 0.500000".
    void Scale(float f) { calls.push_back("Scale " + std::to_string(f)); }
    void Name(std::string s) { calls.push_back("Name " + s); }
    virtual void Select() { calls.push_back("Counter.Select"); }
    // A null argument is legal here and is logged as "Pick none".
    void Pick(Counter* other) { calls.push_back("Pick " + (other ? other->GetGameObject().name : "none")); }

    // The order of these entries shows in error messages: the test of calls that can't be made
    // expects the bindable names to begin "Hit Add Flag Scale Name Select".
    static void Bindings(BindingType<Counter>& t) {
        t.Method("Hit", &Counter::Hit);
        t.Method("Add", &Counter::Add);
        t.Method("Flag", &Counter::Flag);
        t.Method("Scale", &Counter::Scale);
        t.Method("Name", &Counter::Name);
        t.Method("Select", &Counter::Select);
        t.Method("Pick", &Counter::Pick);
    }
};
// Never registered itself, so calls bound to it have to be found through Counter's bindings.
class SpecialCounter : public Counter {
public:
    void Select() override { calls.push_back("SpecialCounter.Select"); }
};

class UiInteraction : public ::testing::Test {
protected:
    // The fixture is built anew for each test while the default registry is shared, so Register is
    // repeated for the same type and has to tolerate that.
    UiInteraction() { BindingRegistry::Default().Register<Counter>(); }

    // Must stay the first member: canvas and counter are references to objects created in this
    // scene, and members are initialized in declaration order.
    UiTestScene s;
    GameObject& canvas = s.AddCanvas();
    Counter& counter = s.scene->CreateObject("Counter").AddScript<Counter>();

    Button& AddButton(std::string method, float2 position = {100, 100}, float2 size = {200, 80}) {
        Button& b = UiTestScene::AddButton(canvas, "Button " + method, position, size);
        PersistentCall call;
        call.target = &counter;
        call.method = std::move(method);
        b.onClick.push_back(call);
        return b;
    }
};

TEST_F(UiInteraction, AClickMakesTheBoundCallsInOrderThenTellsTheListeners) {
    Button& button = AddButton("Hit");
    // After target and method come the bool, int, float and string arguments. The parameter type
    // of the bound method decides which one is passed: Add gets 7, Flag gets true, Scale gets 0.5
    // and Name gets "Ger".
    PersistentCall add{&counter, "Add", false, 7, 0, {}};
    PersistentCall flag{&counter, "Flag", true, 0, 0, {}};
    PersistentCall scale{&counter, "Scale", false, 0, 0.5f, {}};
    PersistentCall name{&counter, "Name", false, 0, 0, "Ger"};
    button.onClick.insert(button.onClick.end(), {add, flag, scale, name});
    // Writes to the same log as the bound calls, so the comparison also proves that listeners come
    // last.
    button.clicked.Subscribe([&] { counter.calls.push_back("listener"); });
    s.Frame();
    s.ClickOn(button.GetGameObject());
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"Hit", "Add 7", "Flag on", "Scale 0.500000", "Name Ger", "listener"}));
    // The streamed front() is evaluated only if the expectation fails, so it isn't called on an
    // empty list.
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(UiInteraction, TheClickArrivesWithTheReleaseNotThePress) {
    Button& button = AddButton("Hit");
    s.Frame();
    // The press arrives in the first frame below and the release in the second. The three further
    // frames show that the click isn't repeated.
    s.pointer.Click(*s.ui->ScreenRectOf(button.GetGameObject()));
    s.Frame();
    EXPECT_TRUE(counter.calls.empty());
    s.Frame();
    EXPECT_EQ(counter.calls.size(), 1u);
    s.Frame(3);
    EXPECT_EQ(counter.calls.size(), 1u);
}

TEST_F(UiInteraction, NoClickWhenThePointerIsReleasedElsewhereOrPressedElsewhere) {
    Button& button = AddButton("Hit");
    s.Frame();
    const float2 on = ScriptedPointer::PixelAt(*s.ui->ScreenRectOf(button.GetGameObject()));
    const float2 off{900, 600};
    // The button covers x 100 to 300 and y 100 to 180, so {900, 600} is well outside. One drag
    // starts on it and ends outside, the other does the reverse, and the six frames play both.
    s.pointer.Drag(on, off);
    s.pointer.Drag(off, on);
    s.Frame(6);
    EXPECT_TRUE(counter.calls.empty());
}

TEST_F(UiInteraction, ATapWithAFingerClicksToo) {
    Button& button = AddButton("Hit");
    s.Frame();
    s.pointer.Tap(ScriptedPointer::PixelAt(*s.ui->ScreenRectOf(button.GetGameObject())));
    s.Frame(3);
    EXPECT_EQ(counter.calls, std::vector<std::string>{"Hit"});
}

TEST_F(UiInteraction, WhatIsOnTopTakesThePointer) {
    // Drawn later (a later sibling) is on top; a panel over a button blocks it.
    Button& below = AddButton("Hit", {100, 100}, {200, 80});
    Button& above = AddButton("Select", {150, 120}, {200, 80});
    s.Frame();
    // The lower button spans x 100 to 300 and y 100 to 180, the upper x 150 to 350 and y 120 to
    // 200, so (170, 140) lies in both.
    s.pointer.Click(float2(170, 140));  // where the two overlap
    s.Frame(2);
    EXPECT_EQ(counter.calls, std::vector<std::string>{"Counter.Select"});

    counter.calls.clear();
    // The image covers 0 to 400 both ways, hiding both buttons. It has no click action of its own,
    // yet it still has to stop the pointer.
    UiTestScene::AddElement(canvas, "Panel", {0, 0}, {400, 400}).AddScript<UiImage>();
    s.pointer.Click(float2(170, 140));
    s.pointer.Click(ScriptedPointer::PixelAt(*s.ui->ScreenRectOf(below.GetGameObject())));
    s.Frame(4);
    EXPECT_TRUE(counter.calls.empty());
    (void)above;
}

TEST_F(UiInteraction, HiddenDisabledAndNonInteractableButtonsAreNotClicked) {
    Button& button = AddButton("Hit");
    s.Frame();
    // Copied while the button is visible, so that the clicks in the hidden cases still aim at the
    // place where it was.
    const UiRect rect = *s.ui->ScreenRectOf(button.GetGameObject());
    struct Case {
        const char* name;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    Canvas& c = *canvas.GetScript<Canvas>();
    std::vector<Case> cases = {
        {"canvas object inactive", [&] { canvas.SetActive(false); }, [&] { canvas.SetActive(true); }},
        {"canvas disabled", [&] { c.SetEnabled(false); }, [&] { c.SetEnabled(true); }},
        {"button object inactive", [&] { button.GetGameObject().SetActive(false); },
         [&] { button.GetGameObject().SetActive(true); }},
        {"not interactable", [&] { button.interactable = false; }, [&] { button.interactable = true; }},
    };
    for (const Case& k : cases) {
        // No frame runs between the change and the click, so the new state must count from the
        // very next frame.
        k.apply();
        s.pointer.Click(rect);
        s.Frame(2);
        EXPECT_TRUE(counter.calls.empty()) << k.name;
        k.undo();
        counter.calls.clear();
    }
    // Shows that every undo worked and that this spot does click, so the empty logs above came
    // from the applied states and not from a bad position.
    s.pointer.Click(rect);
    s.Frame(2);
    EXPECT_EQ(counter.calls.size(), 1u);
}

TEST_F(UiInteraction, BindingsOfABaseServeDerivedScriptsVirtually) {
    auto& special = s.scene->CreateObject("Special").AddScript<SpecialCounter>();
    Button& button = UiTestScene::AddButton(canvas, "B", {10, 10}, {100, 50});
    button.onClick.push_back(PersistentCall{&special, "Select", false, 0, 0, {}});
    s.Frame();
    s.ClickOn(button.GetGameObject());
    EXPECT_EQ(special.calls, std::vector<std::string>{"SpecialCounter.Select"});
}

TEST_F(UiInteraction, ACallCanPassAScriptOfTheTypeTheOperationTakes) {
    auto& special = s.scene->CreateObject("Special").AddScript<SpecialCounter>();
    Button& button = UiTestScene::AddButton(canvas, "B", {10, 10}, {100, 50});
    PersistentCall pick{&counter, "Pick", false, 0, 0, {}};
    pick.objectArgument = &special;
    // Copied from pick, so the two calls differ in the object argument alone. The mismatch is not
    // reported as an error, and the method still runs, with null.
    PersistentCall wrongType = pick;
    wrongType.objectArgument = &button;  // a Button is no Counter: the operation gets none
    button.onClick = {pick, wrongType};
    s.Frame();
    s.ClickOn(button.GetGameObject());
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"Pick Special", "Pick none"}));
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();

    // Leaving the object out altogether is treated differently from giving one of the wrong type:
    // Problem describes it.
    PersistentCall missing{&counter, "Pick", false, 0, 0, {}};
    EXPECT_EQ(BindingRegistry::Default().Problem(missing), "'Pick' takes a script: give it as \"object\"");
}

// Counts its start among the counter's calls.
class Starter : public Script {
public:
    // Start dereferences this without a check, so it must be set before the scene's first frame.
    Counter* counter = nullptr;
    void Start() override { counter->calls.push_back("started"); }
};

TEST_F(UiInteraction, StartCallsAreMadeOnceAfterTheScenesStartCallbacks) {
    // Ahead of the script it must wait for, in hierarchy order.
    auto& calls = s.scene->CreateObject("Start Calls").AddScript<StartCalls>();
    calls.onStart.push_back(PersistentCall{&counter, "Hit", false, 0, 0, {}});
    // Setting the pointer after AddScript is early enough because Start waits for a frame. Three
    // frames are then run so that a repeated start call would show up in the log.
    s.scene->CreateObject("Starter").AddScript<Starter>().counter = &counter;
    s.Frame(3);
    EXPECT_EQ(counter.calls, (std::vector<std::string>{"started", "Hit"}));
    EXPECT_TRUE(s.errors.empty()) << s.errors.front();
}

TEST_F(UiInteraction, CallsThatCannotBeMadeAreNamedOnceWhenTheButtonWakes) {
    GameObject& o = UiTestScene::AddElement(canvas, "Broken", {10, 10}, {100, 50});
    // Filled before it is attached, because the calls are checked inside AddScript: both errors
    // are expected right after it, with no frame run.
    auto button = std::make_unique<Button>();
    button->onClick.push_back(PersistentCall{&counter, "Hitt", false, 0, 0, {}});
    button->onClick.push_back(PersistentCall{nullptr, "Hit", false, 0, 0, {}});
    o.AddScript(std::move(button), ScriptType<Button>::Get());
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_NE(s.errors[0].find("object 'Canvas/Broken' Button onClick[0]: 'Hitt' is no bindable operation"),
              std::string::npos)
        << s.errors[0];
    // Matches only the beginning of the list, so names bound after Select don't break it.
    EXPECT_NE(s.errors[0].find("bindable: Hit Add Flag Scale Name Select"), std::string::npos) << s.errors[0];
    EXPECT_NE(s.errors[1].find("onClick[1]: no target script"), std::string::npos) << s.errors[1];
    // Clicking it makes the call that can be made: none here, and no crash.
    s.Frame();
    s.ClickOn(o);
    EXPECT_TRUE(counter.calls.empty());
}

TEST_F(UiInteraction, PointerOverUiFollowsRaycastTargets) {
    Button& button = AddButton("Hit", {100, 100}, {200, 80});
    GameObject& label = UiTestScene::AddElement(canvas, "Label", {600, 100}, {200, 80});
    label.AddScript<Text>().text = "lets the pointer through";
    GameObject& picture = UiTestScene::AddElement(canvas, "Picture", {900, 100}, {200, 80});
    auto& image = picture.AddScript<UiImage>();
    s.Frame();
    const float2 onButton = ScriptedPointer::PixelAt(*s.ui->ScreenRectOf(button.GetGameObject()));
    const float2 onLabel = ScriptedPointer::PixelAt(*s.ui->ScreenRectOf(label));
    const float2 onPicture = ScriptedPointer::PixelAt(*s.ui->ScreenRectOf(picture));
    // With default settings the button and the image stop the pointer and the text doesn't. The
    // flag changes below are seen by IsOverUI at once, without another frame.
    EXPECT_TRUE(s.ui->IsOverUI(onButton));
    EXPECT_FALSE(s.ui->IsOverUI(onLabel));
    EXPECT_TRUE(s.ui->IsOverUI(onPicture));
    EXPECT_FALSE(s.ui->IsOverUI({640, 600}));
    image.raycastTarget = false;
    EXPECT_FALSE(s.ui->IsOverUI(onPicture));
    label.GetScript<Text>()->raycastTarget = true;
    EXPECT_TRUE(s.ui->IsOverUI(onLabel));

    // The pointer itself: the mouse, or the first touch while there is one.
    s.pointer.MoveTo(onButton);
    s.Frame();
    EXPECT_TRUE(s.ui->IsPointerOverUI());
    EXPECT_TRUE(UiSystem::IsPointerOverAnyUI());
    // The mouse still rests on the button, but the touch is over an empty spot and takes
    // precedence, so the answer turns false.
    s.source.QueueFrame({InputEvent::TouchBegin(0, {640, 600})});
    s.Frame();
    EXPECT_FALSE(UiSystem::IsPointerOverAnyUI());
    canvas.SetActive(false);
    s.pointer.MoveTo(onButton);
    s.Frame();
    EXPECT_FALSE(s.ui->IsOverUI(onButton));
}

TEST_F(UiInteraction, CanvasesScaleToTheScreenAndObjectsMarkedForDestructionAreGone) {
    Button& button = AddButton("Hit", {100, 100}, {200, 80});
    // The canvas scales by two at this size: the left edge goes from 100 to 200, and the bottom
    // edge from 100 + 80 = 180 to 360.
    s.ui->SetScreenSize(2560, 1440);
    s.Frame();
    const UiRect big = *s.ui->ScreenRectOf(button.GetGameObject());
    EXPECT_FLOAT_EQ(big.min.x, 200);
    EXPECT_FLOAT_EQ(big.max.y, 360);
    // No frame follows, so the object must drop out of the interface as soon as it is marked. The
    // hit test uses the rectangle saved beforehand, since the object no longer has one.
    s.runtime.Destroy(button.GetGameObject());
    EXPECT_FALSE(s.ui->ScreenRectOf(button.GetGameObject()));
    EXPECT_FALSE(s.ui->IsOverUI(ScriptedPointer::PixelAt(big)));
}

TEST_F(UiInteraction, ADraggedSliderTakesThePointersPlace) {
    GameObject& o = UiTestScene::AddElement(canvas, "Slider", {100, 100}, {400, 40});
    auto& slider = o.AddScript<Slider>();
    std::vector<float> changes;
    slider.onValueChanged.Subscribe([&](float v) { changes.push_back(v); });
    s.Frame();
    const UiRect r = *s.ui->ScreenRectOf(o);
    // The slider is 400 pixels wide, so pressing 100 pixels in gives 100 / 400 = 0.25 and
    // releasing at 300 gives 0.75. Exactly two changes are expected, so a frame that leaves the
    // value alone must not notify.
    s.pointer.Drag({r.min.x + 100, r.Centre().y}, {r.min.x + 300, r.Centre().y});
    s.Frame(3);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FLOAT_EQ(changes[0], 0.25f);
    EXPECT_FLOAT_EQ(changes[1], 0.75f);
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
}

TEST(SliderValue, SetValueClampsRoundsAndRaisesOnlyOnAChange) {
    struct Case {
        float min, max;
        bool whole;
        float start, set, expected;
        bool raised;
    };
    // The event depends on the final value, not the requested one: 3 clamps to 1 and is raised
    // from 0.2 but not from 1. With whole numbers 2.6 rounds to 3 and is raised from 0, while 3.2
    // rounds to the 3 already there. NAN ends up at the minimum.
    const Case cases[] = {
        {0, 1, false, 0, 0.5f, 0.5f, true},     {0, 1, false, 0.5f, 0.5f, 0.5f, false},
        {0, 1, false, 0.2f, 3, 1, true},        {0, 1, false, 1, 3, 1, false},
        {0.0001f, 1, false, 0.5f, 0, 0.0001f, true}, {0, 10, true, 0, 2.6f, 3, true},
        {0, 10, true, 3, 3.2f, 3, false},       {0, 1, false, 0.3f, NAN, 0, true},
    };
    for (const Case& c : cases) {
        Slider slider;
        slider.minValue = c.min;
        slider.maxValue = c.max;
        slider.wholeNumbers = c.whole;
        slider.SetValueWithoutNotify(c.start);
        int raised = 0;
        // Subscribed after the start value is in place, so only the SetValue below can be counted.
        slider.onValueChanged.Subscribe([&](float v) {
            ++raised;
            EXPECT_FLOAT_EQ(v, c.expected);
        });
        slider.SetValue(c.set);
        EXPECT_FLOAT_EQ(slider.value(), c.expected) << c.start << " -> " << c.set;
        EXPECT_EQ(raised, c.raised ? 1 : 0) << c.start << " -> " << c.set;
    }
}

}  // namespace
}  // namespace eng
