#pragma once

#include "Platform/Display.h"

#include <QWidget>

namespace tovi {

class SelectionView;

// The borderless window that covers one display while a selection is made: above every
// other window on every workspace, outside the window manager's care (no decoration, no
// animation, shown and hidden at once), able to take the keyboard and to follow the pointer
// without a button pressed. Where the live screen cannot show through (no compositing
// manager), its view draws a picture of the screen instead.
class OverlayWindow final : public QWidget {
  Q_OBJECT

 public:
  // `opaque` when its view paints every pixel (a picture of the screen).
  OverlayWindow(const Display& display, bool opaque);

  // The view that fills the window; the window owns it.
  SelectionView* contentView() const { return contentView_; }
  void setContentView(SelectionView* view);
  // The view goes once the event it may be handling is over.
  void dropContentView();

  // Whether it was made for `display`'s frame with that opacity.
  bool fits(const Display& display, bool opaque) const;
  // Whether it has the other's opacity and covers a part of its frame: one of the two is
  // enough to keep.
  bool standsFor(const OverlayWindow& other) const;

 private:
  SelectionView* contentView_ = nullptr;
  QRect frame_;
  bool opaque_;
};

}  // namespace tovi
