/*
 * Follows a loader's progress while enabled: each report is logged, then shown in the text and the
 * bar, either of which may be unset.
 */
#include "LoadingUiSetter.h"

#include "engine/core/Log.h"
#include "engine/localization/NumberFormat.h"

void LoadingUiSetter::OnEnable() {
    if (loader) loader->LoadingProgress += {this, &LoadingUiSetter::SetLoadingProgress};
}

void LoadingUiSetter::OnDisable() {
    if (loader) loader->LoadingProgress -= {this, &LoadingUiSetter::SetLoadingProgress};
}

void LoadingUiSetter::SetLoadingProgress(float progress) {
    eng::Log::Info(eng::NumberFormat::General(progress));
    // A progress of 0.456 reads "45.6 %" and fills the bar to 0.456.
    const float percent = progress * 100.0f;
    if (progressText) progressText->text = eng::NumberFormat::Fixed(percent, 1) + " %";
    if (progressImage) progressImage->fillAmount = progress;
}
