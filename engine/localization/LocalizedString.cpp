/*
 * Connects a table and entry reference to the localization and passes the resulting text to
 * listeners. The first listener subscribes the string to SelectedLocaleChanged and requests
 * initialisation; from then on locale changes, new references and assignments all go through
 * RefreshString. Removing the last listener, or destroying the string, ends that subscription.
 */
#include "engine/localization/LocalizedString.h"

#include "engine/localization/LocalizationSettings.h"
#include "engine/scene/StructType.h"

namespace eng {

LocalizedString::ChangedEvent& LocalizedString::ChangedEvent::operator+=(const Listener& listener) {
    event_.Subscribe(listener);
    LocalizationSettings& settings = owner_->Settings();
    if (!owner_->localeSubscription_) {
        // The lambda holds a plain pointer to the owner, so the subscription must end before the
        // owner does; the destructor sees to that.
        owner_->localeSubscription_ =
            settings.SelectedLocaleChanged.Subscribe([owner = owner_](const Locale& l) { owner->LocaleChanged(l); });
        settings.InitializationOperation();
    }
    // Calls the new listener directly rather than raising the event, so those added earlier do not
    // get the same text again.
    if (!owner_->IsEmpty() && settings.IsInitialized() && settings.SelectedLocale()) listener(owner_->GetLocalizedString());
    return *this;
}

LocalizedString::ChangedEvent& LocalizedString::ChangedEvent::operator-=(const Listener& listener) {
    event_.Unsubscribe(listener);
    if (event_.ListenerCount() == 0) owner_->LastListenerRemoved();
    return *this;
}

LocalizedString::LocalizedString(std::string table, std::string entry)
    : tableReference(std::move(table)), entryReference(std::move(entry)) {}

// StringChanged and localeSubscription_ are left to their own initialisers: the copy's event must
// point to the copy as its owner, and the subscription belongs to the other string.
LocalizedString::LocalizedString(const LocalizedString& other)
    : tableReference(other.tableReference),
      entryReference(other.entryReference),
      Arguments(other.Arguments),
      settings(other.settings) {}

LocalizedString& LocalizedString::operator=(const LocalizedString& other) {
    if (this == &other) return *this;
    tableReference = other.tableReference;
    entryReference = other.entryReference;
    Arguments = other.Arguments;
    // While subscribed, the settings stay as they are, because LastListenerRemoved has to
    // unsubscribe from the same object that issued the token.
    if (!localeSubscription_) settings = other.settings;
    RefreshString();
    return *this;
}

LocalizedString::~LocalizedString() { LastListenerRemoved(); }

void LocalizedString::SetReference(std::string table, std::string entry) {
    tableReference = std::move(table);
    entryReference = std::move(entry);
    RefreshString();
}

void LocalizedString::RefreshString() {
    // Without listeners the text is not even built, which also avoids logging a missing entry that
    // nobody shows.
    if (StringChanged.event_.ListenerCount() == 0 || IsEmpty()) return;
    LocalizationSettings& s = Settings();
    if (!s.IsInitialized() || !s.SelectedLocale()) return;
    StringChanged.event_.Invoke(GetLocalizedString());
}

std::string LocalizedString::GetLocalizedString() const {
    if (IsEmpty()) return {};
    return Settings().GetLocalizedString(tableReference, entryReference, Arguments);
}

LocalizationSettings& LocalizedString::Settings() const {
    return settings ? *settings : LocalizationSettings::Default();
}

void LocalizedString::LastListenerRemoved() {
    if (!localeSubscription_) return;
    // Settings() is used here even from the destructor, so a settings object set by pointer must
    // outlive a string that still has listeners.
    Settings().SelectedLocaleChanged.Unsubscribe(localeSubscription_);
    localeSubscription_ = {};
}

void LocalizedString::LocaleChanged(const Locale&) { RefreshString(); }

void LocalizedString::Describe(StructType<LocalizedString>& t) {
    t.Field("table", &LocalizedString::tableReference);
    t.Field("entry", &LocalizedString::entryReference);
}

}  // namespace eng
