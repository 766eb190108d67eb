#pragma once

#include "Platform/Display.h"
#include "Tovi/Capture/SelectionModel.h"

#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

namespace tovi {

class SelectionSettings;
class SelectionToolbar;
class SelectionToolbarModel;

// The overlay of one display while a selection is made: the frozen picture, the dimming
// with the selection cut out of it, the frame, handles and size label, the crosshair, the
// loupe with the colour under the pointer and the hint line; pointer and keys go to its
// SelectionModel. Its space is the display's points, origin at the top-left corner.
//
// The session it belongs to listens to `finished` (the one outcome) and `selectionStarted`
// (a drag begins here, so other displays drop their selections); without listeners every
// report is dropped.
class SelectionView final : public QWidget {
  Q_OBJECT

 public:
  using Window = SelectionModel::Window;

  // `frozen` is the display's picture in pixels (scale pixels per point), taken before the
  // overlay opened; it is drawn under the dimming only when `showFrozen` says so, but the
  // loupe and the colour copy use it either way. `windows` front to back, in the view's
  // space. `settings` (the application's, which outlive the view) are read as they are at
  // each use; the toolbar's recording switches write them.
  SelectionView(SelectionPurpose purpose, const Display& display, std::optional<QImage> frozen,
                bool showFrozen, std::vector<Window> windows, SelectionSettings& settings,
                QWidget* parent = nullptr);

  SelectionModel& model() { return model_; }
  const SelectionModel& model() const { return model_; }
  std::uint32_t displayID() const { return model_.displayID(); }
  const std::optional<QImage>& frozen() const { return frozen_; }
  bool showFrozen() const { return showFrozen_; }

  // The state the owner and the demonstration set directly; each setter redraws.
  SelectionModel::Mode mode() const { return model_.mode(); }
  void setMode(SelectionModel::Mode mode);
  Point mouse() const { return model_.mouse(); }
  void setMouse(Point p);
  const std::optional<Rect>& selection() const { return model_.selection(); }
  void setSelection(std::optional<Rect> r);
  bool confirmed() const { return model_.confirmed(); }
  void setConfirmed(bool c);
  int timerSeconds() const { return model_.timerSeconds(); }
  void setTimerSeconds(int seconds) { model_.setTimerSeconds(seconds); }

  // Forgets the selection and removes its toolbar; redraws.
  void clearSelection();
  // Reports the selection with `action` (the toolbar's buttons and Return).
  void perform(const SelectionAction& action);
  // Shows a fresh toolbar, with no delay chosen, next to the selection.
  void showToolbar();
  // Reports `outcome` to the session.
  void finish(const SelectionOutcome& outcome);

  // The toolbar and its model while a toolbar is shown.
  SelectionToolbarModel* toolbarModel() const { return toolbarModel_; }
  SelectionToolbar* toolbar() const { return toolbar_; }

  // Makes this view's window the key window. When one of the overlays holds the keyboard,
  // the hold moves here: the keys follow the pointer from display to display.
  void makeKey();

  // The instruction line for a purpose.
  static QString hint(SelectionPurpose purpose);

  // Where the size label and the hint line are drawn now; none while one is not shown.
  std::optional<Rect> sizeLabelFrame() const;
  std::optional<Rect> hintFrame() const;

 signals:
  void finished(const tovi::SelectionOutcome& outcome);
  void selectionStarted();
  // C put the colour under the pointer on the clipboard as `hex` ("#RRGGBB"); whoever
  // owns the overlay tells the user.
  void colourCopied(const QString& hex);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void drawFrozen(QPainter& painter) const;
  void drawCrosshair(QPainter& painter) const;
  void drawLoupe(QPainter& painter) const;
  // The size of the dark rounded box a label's `text` is drawn in, and the drawing.
  static Size labelSize(const QString& text);
  static void drawLabel(QPainter& painter, const QString& text, const Rect& box);
  // The toast on the screen, in this view's space; none without one.
  std::optional<Rect> toastFrame() const;
  void copyColour();
  void removeToolbar();
  void positionToolbar();
  // After every event: the cursor the model asks for, the toolbar beside the selection,
  // and a redraw.
  void settle();

  SelectionModel model_;
  SelectionSettings& settings_;
  std::optional<QImage> frozen_;
  bool showFrozen_;
  SelectionToolbarModel* toolbarModel_ = nullptr;
  SelectionToolbar* toolbar_ = nullptr;
};

}  // namespace tovi
