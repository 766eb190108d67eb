#pragma once

#include "Tovi/Capture/SelectionOutcome.h"
#include "ToviKit/Model/Rect.h"

#include <ostream>

// Readable selection values in test failure messages.
namespace tovi {

void PrintTo(const Rect& r, std::ostream* os);
void PrintTo(const SelectionAction& action, std::ostream* os);
void PrintTo(const SelectionOutcome& outcome, std::ostream* os);

}  // namespace tovi
