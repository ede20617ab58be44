#pragma once
#include "engine/core/AsyncOperation.h"

namespace eng {

class LocalizationSettings;

// The localization's start-up: done once the locales and string tables have been read (see
// LocalizationSettings::Update). Routines wait for it with `co_await`.
class InitializationOperation : public AsyncOperation {
public:
    bool isDone() const override { return done_; }
    float progress() const override { return done_ ? 1.0f : 0.0f; }
    // Done, but the locale list could not be read: there are no locales to choose from.
    bool failed() const { return failed_; }

private:
    friend class LocalizationSettings;
    bool done_ = false;
    bool failed_ = false;
};

}  // namespace eng
