#pragma once

#include <optional>

// Who holds the clipboard, as the X server says: Qt reports a copy as taken even when the
// server ignored it.
//
//   if (!ClipboardOwner::isThisProcess()) ... the copy did not take
namespace tovi::ClipboardOwner {

// Whether a window of this process owns the clipboard; nothing off X11.
std::optional<bool> isThisProcess();

}  // namespace tovi::ClipboardOwner
