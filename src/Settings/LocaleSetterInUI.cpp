/*
 * Passes the two button calls on to the injected LocaleSetter as a step back or forward; without
 * one they do nothing.
 */
#include "Settings/LocaleSetterInUI.h"

#include "Settings/LocaleSetter.h"

void LocaleSetterInUI::PreviosLocale() {
    if (localeSetter) localeSetter->SetLocale(false);
}

void LocaleSetterInUI::NextLocale() {
    if (localeSetter) localeSetter->SetLocale(true);
}

void LocaleSetterInUI::Inject(eng::InjectionType<LocaleSetterInUI>& t) {
    t.Field("localeSetter", &LocaleSetterInUI::localeSetter);
}
