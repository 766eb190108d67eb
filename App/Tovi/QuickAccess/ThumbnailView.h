#pragma once

#include "Platform/Async.h"
#include "Tovi/Icons/Glyph.h"

#include <QList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

class QMenu;
class QToolButton;

namespace tovi {

class DragSourceView;
class ThumbnailModel;

// The content of a floating thumbnail: the picture (a DragSourceView), a duration badge
// on recordings at rest, a "Saved" badge and the hover controls (close button, action bar
// with the More menu) while the pointer is over it, and a bar showing how much of the
// auto-close time is left. It keeps no state of its own: it shows its model and every
// control calls one of the model's actions. Only the close button and the action bar take
// clicks; everything else reaches the picture, but for a right-click, which opens the More
// menu. Main thread only.
class ThumbnailView : public QWidget {
  Q_OBJECT

 public:
  explicit ThumbnailView(ThumbnailModel* model, QWidget* parent = nullptr);

  DragSourceView* dragSource() const { return dragSource_; }
  QToolButton* closeButton() const { return closeButton_; }
  // Copy, Save or Show in Folder, Trim or Edit, Pin to Screen, More.
  const QList<QToolButton*>& barButtons() const { return barButtons_; }
  QMenu* moreMenu() const { return moreMenu_; }

  // The glyph of the duration badge while it shows (recordings at rest); else none.
  std::optional<Glyph> durationBadge() const;
  // The "Saved" badge shows (a saved capture under the pointer).
  bool showsSavedBadge() const;
  // How far the hover layers have faded in: 0 at rest, 1 under the pointer.
  qreal hoverOpacity() const { return hoverOpacity_; }

  // The share of the countdown left at `now`: the time to `deadline` (0 once passed) over
  // `length` (at least 0.1 s); 0 when no countdown runs.
  static double countdownFraction(const std::optional<Async::TimePoint>& deadline, double length,
                                  Async::TimePoint now);

  static constexpr qreal cornerRadius = 14;
  static constexpr std::chrono::milliseconds hoverFade{120};

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // A right-click anywhere on the thumbnail opens the More menu where it was made.
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  // Titles that follow the model (isSaved has no signal: read again after every action).
  void refreshControls();
  void buildMenu();
  void hoveringChanged();
  void deadlineChanged();
  void paintLayers(QPainter& painter);
  void paintDurationBadge(QPainter& painter);
  void paintSavedBadge(QPainter& painter);
  void paintCountdown(QPainter& painter);

  ThumbnailModel* model_;
  DragSourceView* dragSource_;
  // Everything painted over the picture; takes no clicks.
  QWidget* layers_;
  QToolButton* closeButton_;
  QWidget* bar_;
  QList<QToolButton*> barButtons_;
  QMenu* moreMenu_;
  QTimer countdownTick_;
  QVariantAnimation fade_;
  qreal hoverOpacity_ = 0;
};

}  // namespace tovi
