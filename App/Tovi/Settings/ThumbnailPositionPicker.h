#pragma once

#include "Tovi/Settings/Binding.h"

#include <QWidget>

class QAbstractButton;

namespace tovi {

// Two little pictures of a screen to choose the corner the capture thumbnails appear in:
// bottom left (false) or bottom right (true). The chosen one carries an accent ring.
class ThumbnailPositionPicker : public QWidget {
  Q_OBJECT

 public:
  explicit ThumbnailPositionPicker(Binding<bool> onRight, QWidget* parent = nullptr);

  // Shows the bound value again (after it changed elsewhere).
  void refresh();

  // The clickable picture of one corner.
  QAbstractButton* option(bool right) const { return right ? right_ : left_; }
  bool isSelected(bool right) const;

 private:
  QAbstractButton* makeOption(bool right, const QString& title);

  Binding<bool> onRight_;
  QAbstractButton* left_;
  QAbstractButton* right_;
};

}  // namespace tovi
