#pragma once

#include "Tovi/AppServices.h"

#include <QString>

class QWidget;

// Plain windows in place of the onboarding and history windows until those
// are built: a window with the title, presented through the window registry; presenting
// a title that is open again brings that window forward. Main thread only.
namespace tovi::StandInWindows {

QWidget* show(const QString& title);
// The one standing in for onboarding, opened at `step`.
QWidget* showOnboarding(OnboardingStep step);

}  // namespace tovi::StandInWindows
