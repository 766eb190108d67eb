#pragma once

#include <QWidget>

namespace tovi {

// The hairline between two rows of a card, starting under the rows' titles.
class RowDivider : public QWidget {
  Q_OBJECT

 public:
  static constexpr int leadingInset = 58;

  explicit RowDivider(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace tovi
