/*
 * Joins one listing of windows with a screen map's displays into a single snapshot, keeping the
 * windows in the order given and converting each frame to points while its pixel frame stays
 * beside it.
 */
#include "Platform/ShareableContent.h"

#include "Platform/DesktopEntries.h"

#include <algorithm>

namespace tovi {

ShareableContent ShareableContent::make(const ScreenMap& map, const std::vector<WindowList::Entry>& entries) {
  ShareableContent content;
  content.displays = map.displays();
  for (const WindowList::Entry& e : entries) {
    ShareableWindow w;
    w.windowID = e.id;
    w.frame = map.toPoints(e.pixelFrame);
    w.pixelFrame = e.pixelFrame;
    w.windowLayer = e.level;
    w.type = e.type;
    w.topLevel = e.topLevel;
    w.topLevelPixelFrame = e.topLevelFrame;
    if (e.pid != 0) {
      const ShareableApplication app{e.pid, e.className, DesktopEntries::applicationName(e.className)};
      w.owningApplication = app;
      // Several windows of one process list it once, with the first window's class and name; each
      // window still keeps its own.
      const bool known = std::any_of(content.applications.begin(), content.applications.end(),
                                     [&](const ShareableApplication& a) { return a.processID == e.pid; });
      if (!known) content.applications.push_back(app);
    }
    content.windows.push_back(w);
  }
  return content;
}

}  // namespace tovi
