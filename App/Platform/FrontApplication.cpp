#include "Platform/FrontApplication.h"

#include "Platform/ActiveWindow.h"
#include "Platform/DesktopEntries.h"
#include "Platform/WindowList.h"
#include "Platform/X11.h"

namespace tovi::FrontApplication {

std::optional<QString> name() {
  const std::optional<std::uint32_t> active = ActiveWindow::foreign();
  if (!active) return std::nullopt;
  // One property of one window: the whole window list is not needed for it.
  const QString name = WindowList::className(X11::applicationConnection(), *active);
  if (name.isEmpty()) return std::nullopt;
  return DesktopEntries::applicationName(name);
}

}  // namespace tovi::FrontApplication
