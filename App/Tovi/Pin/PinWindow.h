#pragma once

#include "ToviKit/Model/Rect.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tovi {

class CaptureActions;
class CaptureItem;
class Notifier;

// A capture pinned above other windows: a borderless window showing the picture it was
// pinned with, scaled to the window, that the user moves by dragging, resizes with its
// proportions kept, zooms with the wheel, a pinch or the keys, fades, locks, copies, saves,
// opens in the editor and closes. Locked, clicks pass through it to what lies below and the
// picture shows slightly see-through. Main thread only.
//
//   auto* pin = new PinWindow(item, item->renderedPicture(), frame, actions, notifier);
//   pin->onClose = [](PinWindow* closed) { ... };
//   pin->show();
class PinWindow : public QWidget {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;

  // Shows `picture`, the item as it was rendered for pinning, in a window at `frame` (points).
  // The menu and the keys copy, save and edit through `actions` and say how it went through
  // `notifier`; both outlive the window.
  PinWindow(Item item, const QImage& picture, const Rect& frame, CaptureActions& actions, Notifier& notifier);

  const Item& item() const { return item_; }
  // Picture width / height in pixels, as pinned.
  double aspect() const { return aspect_; }
  // The size in points of a picture of `pixels` at `pixelScale` pixels per point.
  static Size pointSize(QSize pixels, double pixelScale);

  // Locked, the window takes no input at all (the X server hands clicks to the window
  // below) and the picture is drawn at lockedOpacity, within the window's own opacity.
  bool locked() const { return locked_; }
  void setLocked(bool locked);
  double pictureOpacity() const { return locked_ ? lockedOpacity : 1.0; }

  // Runs when the window has closed.
  std::function<void(PinWindow*)> onClose;

  // The context menu: "Copy", "Save", "Edit", "Opacity", "Lock (Clicks Pass Through)",
  // "Actual Size", "Close". Where no compositing manager runs, "Opacity" is disabled and
  // says why when the menu shows: the X server then draws every window opaque.
  QMenu* menu() const { return menu_; }

  // The menu's actions, also reached by keys.
  void copyImage();
  // A failed save is reported; the pin stays.
  void saveImage();
  // Opens the editor on the item and closes the pin.
  void editImage();
  void setOpacityPercent(int percent);
  // Locks and says how to unlock.
  void lock();
  // The item rendered anew (later edits count), at its size in points about the centre.
  void actualSize();
  // Resizes about the centre by `factor`, the width no less than minimumWidth.
  void scale(double factor);

  // The frame for `size` about the centre of `frame`, no narrower than minimumWidth and no
  // lower than minimumWidth / `aspect`.
  static Rect resized(const Rect& frame, Size size, double aspect);

  static constexpr double lockedOpacity = 0.9;
  static constexpr double minimumWidth = 60;
  static constexpr double zoomStep = 1.15;
  static constexpr double wheelStep = 1.04;
  static constexpr double cornerRadius = 4;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Where the pin is, exactly as it placed itself while the window is still there, else
  // where the user moved or resized it.
  Rect frame() const;
  void setFrame(const Rect& frame);
  static QRect rounded(const Rect& frame);
  void buildMenu();
  void showOpacityEntry();
  // Does what the key table says for `event`; false for a key the pin leaves alone.
  bool act(const QKeyEvent& event);
  // A resize by the user keeps the pin's proportions.
  void keepAspect(QSize oldSize);

  Item item_;
  CaptureActions& actions_;
  Notifier& notifier_;
  QImage picture_;
  // The picture at the window's size, made again when that changes.
  QImage shown_;
  double aspect_;
  bool locked_ = false;
  QMenu* menu_ = nullptr;
  QAction* opacityEntry_ = nullptr;
  // The frame the pin last gave itself, unrounded, so that zooming in and out again does
  // not walk the pin away.
  Rect frame_;
  // Where the pointer grabbed the pin, relative to its top-left corner, while it is moved
  // by hand (no window manager to move it).
  std::optional<QPoint> grabbedAt_;
};

}  // namespace tovi
