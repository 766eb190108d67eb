#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tovi {

class KeystrokeModel;

// The keystroke capsule's click-through panel: the model's text in white on a black
// rounded capsule at the panel's centre. The panel is mapped only while there is text and
// is cut to the capsule: without a compositor its transparent rest would paint black over
// what is recorded.
class KeystrokeView : public QWidget {
  Q_OBJECT

 public:
  static constexpr qreal fontSize = 26;
  static constexpr qreal paddingX = 18;
  static constexpr qreal paddingY = 8;
  static constexpr qreal radius = 14;
  static constexpr qreal fill = 0.72;
  static constexpr int fadeMilliseconds = 150;

  explicit KeystrokeView(KeystrokeModel& model);

  // Where the capsule of the current text lies in the panel; empty without text.
  QRectF capsule() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow();
  void cut();

  KeystrokeModel& model_;
  // The text on screen, kept while it fades out.
  QString shown_;
  QVariantAnimation fade_;
};

}  // namespace tovi
