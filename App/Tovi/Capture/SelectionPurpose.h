#pragma once

namespace tovi {

// What the selection overlay is opened for; it decides how a drag, a click on a window,
// Return and Escape end, and whether a finished selection first shows a toolbar.
enum class SelectionPurpose { screenshot, text, allInOne, record, scroll };

}  // namespace tovi
