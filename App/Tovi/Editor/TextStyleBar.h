#pragma once

#include <QWidget>

#include <array>
#include <vector>

class QLabel;

namespace tovi {

class EditorModel;
class LiveSlider;
class PaintedButton;

// The editor's row of text controls: the font cycle, bold, italic, underline and
// strikethrough, the backdrop and alignment cycles, the palette colours and the text size.
// Each control writes the model, which stores the style for new text and restyles the
// selected text (one undo step per click, one per slider drag); the row shows the model
// and keeps nothing of its own.
class TextStyleBar final : public QWidget {
  Q_OBJECT

 public:
  explicit TextStyleBar(EditorModel& model, QWidget* parent = nullptr);

  // A size as the bar writes it: whole points, the fraction dropped.
  static QString sizeText(double points);

  // The controls, left to right.
  PaintedButton* fontButton() const { return font_; }
  // Bold, italic, underline, strikethrough.
  const std::array<PaintedButton*, 4>& emphasisButtons() const { return emphasis_; }
  PaintedButton* backdropButton() const { return backdrop_; }
  PaintedButton* alignmentButton() const { return alignment_; }
  // One dot per palette colour, in palette order.
  const std::vector<PaintedButton*>& colorDots() const { return dots_; }
  QWidget* sizeGroup() const { return sizeGroup_; }
  LiveSlider* sizeSlider() const { return sizeSlider_; }
  // The size the row shows now.
  QString shownSize() const;

 private:
  void showStyle();

  EditorModel& model_;
  PaintedButton* font_ = nullptr;
  std::array<PaintedButton*, 4> emphasis_{};
  PaintedButton* backdrop_ = nullptr;
  PaintedButton* alignment_ = nullptr;
  std::vector<PaintedButton*> dots_;
  QWidget* sizeGroup_ = nullptr;
  LiveSlider* sizeSlider_ = nullptr;
  QLabel* sizeNumber_ = nullptr;
};

}  // namespace tovi
