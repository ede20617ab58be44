/*
 * Checks that a LocalizedString pushes its text to listeners at the right moments. The fixture's
 * settings are shared by the strings under test through their settings pointer, and a Label
 * records each text delivered. Delivery is triggered by adding a listener, by a locale change, by
 * RefreshString and by SetReference, and waits for initialisation if that has not happened. A
 * string is subscribed to the settings' locale event only while it has listeners.
 */
#include "engine/localization/LocalizedString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringsFolder.h"
#include "engine/localization/LocalizationSettings.h"

namespace eng {
namespace {

// Keeps every delivery in order, so tests see repeated or surplus calls as well as the last text.
struct Label {
    std::vector<std::string> shown;
    void Show(const std::string& text) { shown.push_back(text); }
};

class LocalizedStrings : public ::testing::Test {
protected:
    LocalizedStrings() { folder.WriteThreeLocales(); }

    LocalizedString Money() {
        LocalizedString s("Main", "Money");
        // Points at the fixture's settings, which must outlive the string.
        s.settings = &settings;
        s.Arguments = {"250"};
        return s;
    }
    void Initialise() {
        settings.InitializationOperation();
        settings.Update();
    }

    StringsFolder folder;
    // Declared after folder because it reads folder.root. The constructor body writes the files
    // later still, which works since nothing is read before Update.
    LocalizationSettings settings{LocalizationSettings::Options{folder.root, [] { return std::string("en"); }}};
    Label label;
};

TEST_F(LocalizedStrings, TheFirstListenerStartsTheInitialisationAndGetsTheTextWhenItIsDone) {
    LocalizedString money = Money();
    money.StringChanged += {&label, &Label::Show};
    // Adding the listener has only requested the load; the text follows from the Update below.
    EXPECT_TRUE(label.shown.empty());
    EXPECT_NE(settings.InitializationOperation(), nullptr);
    settings.Update();
    EXPECT_EQ(label.shown, std::vector<std::string>{"Money: 250"});
}

TEST_F(LocalizedStrings, AListenerAddedWhenInitialisedGetsTheTextAtOnce) {
    Initialise();
    LocalizedString money = Money();
    money.StringChanged += {&label, &Label::Show};
    EXPECT_EQ(label.shown, std::vector<std::string>{"Money: 250"});
}

TEST_F(LocalizedStrings, LocaleChangesRefreshesAndNewReferencesReachTheListeners) {
    Initialise();
    LocalizedString money = Money();
    money.StringChanged += {&label, &Label::Show};
    settings.SetSelectedLocale(settings.AvailableLocales()[2]);
    // Changing an argument delivers nothing by itself; RefreshString does, which is why "750"
    // appears once in the expected list.
    money.Arguments[0] = "750";
    money.RefreshString();
    money.SetReference("Main", "Hello");
    EXPECT_EQ(label.shown, (std::vector<std::string>{"Money: 250", "資金: 250", "資金: 750", "こんにちは"}));
}

TEST_F(LocalizedStrings, ARemovedListenerHearsNothingMore) {
    Initialise();
    LocalizedString money = Money();
    Label other;
    money.StringChanged += {&label, &Label::Show};
    money.StringChanged += {&other, &Label::Show};
    // Matches by object and method: a newly built pair removes the earlier one and leaves other,
    // which uses the same method, in place.
    money.StringChanged -= {&label, &Label::Show};
    settings.SetSelectedLocale(settings.AvailableLocales()[1]);
    EXPECT_EQ(label.shown, std::vector<std::string>{"Money: 250"});
    EXPECT_EQ(other.shown, (std::vector<std::string>{"Money: 250", "Деньги: 250"}));
    money.StringChanged -= {&other, &Label::Show};
    // With its last listener gone the string also leaves the locale event, so the next locale
    // change does not reach it.
    EXPECT_EQ(settings.SelectedLocaleChanged.ListenerCount(), 0u);
    settings.SetSelectedLocale(settings.AvailableLocales()[0]);
    EXPECT_EQ(other.shown.size(), 2u);
}

TEST_F(LocalizedStrings, ACopyTakesTheReferenceNotTheListeners) {
    Initialise();
    LocalizedString money = Money();
    money.StringChanged += {&label, &Label::Show};
    LocalizedString copy(money);
    EXPECT_EQ(copy.entryReference, "Money");
    EXPECT_EQ(copy.Arguments, std::vector<std::string>{"250"});
    EXPECT_EQ(copy.StringChanged.ListenerCount(), 0u);
    EXPECT_EQ(copy.GetLocalizedString(), "Money: 250");
    // Without listeners of its own the copy has nobody to tell, so label keeps the single text it
    // got from money.
    copy.RefreshString();
    EXPECT_EQ(label.shown.size(), 1u);
    {
        // Copies made by Money() carry no listeners, so only the one added here ties this string
        // to the locale event.
        LocalizedString gone = Money();
        gone.StringChanged += {&label, &Label::Show};
    }
    // Destroyed with a listener: it left the locale's event.
    EXPECT_EQ(settings.SelectedLocaleChanged.ListenerCount(), 1u);
}

TEST_F(LocalizedStrings, AnEmptyReferenceDeliversNothing) {
    Initialise();
    LocalizedString empty;
    empty.settings = &settings;
    empty.StringChanged += {&label, &Label::Show};
    empty.RefreshString();
    settings.SetSelectedLocale(settings.AvailableLocales()[1]);
    EXPECT_TRUE(label.shown.empty());
    // Listeners added while the reference was empty stay attached and get their first text as soon
    // as it names an entry, in the locale selected by then.
    empty.SetReference("Main", "Hello");
    EXPECT_EQ(label.shown, std::vector<std::string>{"Привет"});
}

}  // namespace
}  // namespace eng
