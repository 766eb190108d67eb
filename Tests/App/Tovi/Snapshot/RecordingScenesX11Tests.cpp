// Finding the result windows of a recording by their title, on the shared X server.
#include "Tovi/Snapshot/RecordingScenes.h"

#include "Support/X11Helpers.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// Two windows share the title, so the search has to return both, not stop at the first. The others
// each differ in one respect: a trailing space, letter case, being hidden, or having no title.
TEST(RecordingScenesOnX11, FindsTheVisibleWindowsWithExactlyTheTitleInWindowOrder) {
  const QString title = QStringLiteral("Pictavo 2026-12-13 at 05.00.00");
  struct Window {
    QString title;
    bool shown;
  };
  const Window made[] = {
      {title, true},
      {title + QStringLiteral(" "), true},                       // a longer title
      {QStringLiteral("pictavo 2026-12-13 at 05.00.00"), true},  // another case
      {title, false},                                            // hidden
      {QString(), true},
      {title, true},
  };
  // Keeps the widgets alive for the whole test and in the order of made, so index 5 is the last
  // row.
  std::vector<std::unique_ptr<QWidget>> windows;
  for (const Window& w : made) {
    windows.push_back(std::make_unique<QWidget>());
    windows.back()->setWindowTitle(w.title);
    windows.back()->resize(120, 80);
    if (w.shown) windows.back()->show();
  }
  ASSERT_TRUE(test::waitUntil([&] { return windows[5]->isVisible(); }));

  const std::vector<QWidget*> found = RecordingScenes::windowsTitled(title);
  // Compared element by element, so the order counts too. The title's first word alone finds
  // nothing.
  EXPECT_EQ(found, (std::vector<QWidget*>{windows[0].get(), windows[5].get()}));
  EXPECT_TRUE(RecordingScenes::windowsTitled(QStringLiteral("Pictavo")).empty());
}

}  // namespace
}  // namespace tovi
