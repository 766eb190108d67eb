#pragma once

#include <QScrollArea>
#include <QString>

class QVBoxLayout;

namespace tovi {

// One page of the settings window: a heading and subtitle over the page's cards, in a
// column at most `maxColumnWidth` points wide centred in the page, scrolling vertically.
class SettingsPage : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int maxColumnWidth = 640;

  SettingsPage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  // Appends a card (or any view) under the header; the page takes ownership.
  void addCard(QWidget* card);

  // The column of header and cards, padding included.
  QWidget* column() const { return column_; }

 private:
  QWidget* column_;
  QVBoxLayout* stack_;
};

}  // namespace tovi
