#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace tovi {

// A settings row's information box: an "i" sign and the row's longer explanation, on a
// faint tint, wrapping as deep as the text needs.
class DetailBox : public QWidget {
  Q_OBJECT

 public:
  DetailBox(const QString& detail, QColor tint, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor tint_;
};

}  // namespace tovi
