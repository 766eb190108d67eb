#pragma once

#include "Tovi/Onboarding/OnboardingModel.h"
#include "Tovi/Onboarding/OnboardingStep.h"

#include <QSize>

#include <optional>

class QDialog;

namespace tovi {

class OnboardingSettings;

// The one onboarding window and its model, made together and forgotten together when the
// window closes, however it closes (its poll stops then). Main thread only.
namespace OnboardingController {

using Step = OnboardingStep;

inline constexpr QSize windowSize{620, 580};

// The step of a raw value (welcome 0, permission 1, shortcuts 2); none for any other.
std::optional<Step> step(int raw);

// Opens the window at `startAt` over `settings` and `desktop` (which must outlive it), or
// moves the open one to that step (only when it shows another) and brings it forward.
void show(Step startAt, OnboardingSettings& settings, OnboardingModel::Desktop& desktop);

// The open window and its model; null when there is none.
QDialog* window();
OnboardingModel* model();

}  // namespace OnboardingController

}  // namespace tovi
