#include "Platform/FrontApplication.h"

#include "Platform/ActiveWindow.h"
#include "Platform/WindowList.h"
#include "Platform/X11.h"

namespace tovi::FrontApplication {

std::optional<QString> name() {
  const std::optional<std::uint32_t> active = ActiveWindow::foreign();
  if (!active) return std::nullopt;
  for (const WindowList::Entry& entry : WindowList::read(X11::applicationConnection()))
    if (entry.id == *active && !entry.className.isEmpty()) return entry.className;
  return std::nullopt;
}

}  // namespace tovi::FrontApplication
