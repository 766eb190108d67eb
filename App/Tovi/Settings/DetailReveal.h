#pragma once

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <stop_token>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace tovi {

class DetailBox;

// Where a settings row shows its information box, and how the box comes and goes: it
// fades in while it slides down from its top edge (showDuration, ease-out) and fades out
// sliding back up (hideDuration). The space it takes grows and shrinks with it, so the
// rows below glide rather than jump. While the pointer rests on the page at or below the
// top of that space, the space stays after the box has gone and closes only once the
// pointer is elsewhere: nothing moves under a pointer about to click.
class DetailReveal : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds showDuration{180};
  static constexpr std::chrono::milliseconds hideDuration{120};
  // How often a kept space looks where the pointer has gone.
  static constexpr std::chrono::milliseconds pointerCheck{50};
  // The text column's gap above the box, which comes and goes with it.
  static constexpr int gapAbove = 3;

  DetailReveal(const QString& detail, QColor tint, QWidget* parent = nullptr);
  ~DetailReveal() override;

  // Brings the box in or takes it out, animated.
  void setShown(bool shown);
  // Takes the box out and gives its space back at once: the row has left the screen.
  void reset();

  DetailBox* box() const { return box_; }
  // The box's opacity and how far it has slid in: 0 gone, 1 all there.
  double presence() const { return presence_; }
  // The height the box takes in the row now.
  int space() const { return space_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The box's height at the width it has.
  int fullHeight() const;
  void animate(QVariantAnimation* animation, double to, std::chrono::milliseconds duration);
  void setPresence(double presence);
  void setSpace(int space);
  // Whether the pointer is over the window, across the row's width, at or below the top of
  // the space: closing the space would move what is under it.
  bool pointerBelowTop() const;
  // Closes the kept space once the pointer has gone from below its top.
  static QCoro::Task<> closeWhenPointerLeaves(QPointer<DetailReveal> self, std::stop_token stop);

  DetailBox* box_;
  QGraphicsOpacityEffect* fade_;
  bool shown_ = false;
  double presence_ = 0;
  int space_ = 0;
  QVariantAnimation* presenceAnimation_;
  QVariantAnimation* spaceAnimation_;
  // Stops the watch of a kept space, if one runs.
  std::stop_source keeping_;
};

}  // namespace tovi
