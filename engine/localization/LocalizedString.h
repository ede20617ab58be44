#pragma once
// A reference to a string-table entry with arguments, as scene scripts hold one:
//   "localization": {"table": "MainStringTable", "entry": "MoneyPattern"}
//
// Its text reaches listeners of StringChanged (never while the reference is empty): a listener
// added while the localization is initialised gets the current text at once; otherwise every listener gets it when the
// localization finishes initialising. After that all listeners get it again whenever the
// selected locale changes, the reference changes, or RefreshString is asked for. Adding the
// first listener starts the localization's initialisation.
//
// A copy takes the reference and the arguments, not the listeners.
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace eng {

class LocalizationSettings;
struct Locale;
template <class S>
class StructType;

class LocalizedString {
public:
    using Listener = eng::Listener<const std::string&>;

    // The listeners' side of the localized string.
    class ChangedEvent {
    public:
        ChangedEvent(const ChangedEvent&) = delete;
        ChangedEvent& operator=(const ChangedEvent&) = delete;
        ChangedEvent& operator+=(const Listener& listener);
        ChangedEvent& operator-=(const Listener& listener);
        std::size_t ListenerCount() const { return event_.ListenerCount(); }

    private:
        friend class LocalizedString;
        explicit ChangedEvent(LocalizedString& owner) : owner_(&owner) {}
        LocalizedString* owner_;
        Event<const std::string&> event_;
    };

    std::string tableReference;
    std::string entryReference;
    // Argument 0 fills "{0}" and so on.
    std::vector<std::string> Arguments;
    ChangedEvent StringChanged{*this};

    LocalizedString() = default;
    LocalizedString(std::string table, std::string entry);
    LocalizedString(const LocalizedString& other);
    LocalizedString& operator=(const LocalizedString& other);
    ~LocalizedString();

    // Points at another entry; listeners get its text (at once when initialised).
    void SetReference(std::string table, std::string entry);
    bool IsEmpty() const { return tableReference.empty() || entryReference.empty(); }
    // Sends the text again to every listener, when initialised.
    void RefreshString();
    // The text now, in the selected locale (the entry key while not initialised or missing).
    std::string GetLocalizedString() const;

    // Null: LocalizationSettings::Default(). Set before the first listener is added.
    LocalizationSettings* settings = nullptr;

    static void Describe(StructType<LocalizedString>& t);

private:
    LocalizationSettings& Settings() const;
    void LastListenerRemoved();
    void LocaleChanged(const Locale& locale);

    EventToken localeSubscription_;
};

}  // namespace eng
