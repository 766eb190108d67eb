#pragma once

namespace tovi {

// The onboarding window's pages.
enum class OnboardingStep { welcome = 0, permission = 1, shortcuts = 2 };

}  // namespace tovi
