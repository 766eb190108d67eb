#pragma once

#include <QScrollArea>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace tovi {

class Preferences;

// One page of the settings window: a heading and subtitle over the page's cards, in a
// column at most `maxColumnWidth` points wide centred in the page, scrolling vertically.
class SettingsPage : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int maxColumnWidth = 640;

  SettingsPage(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

  // Appends a card (or any view) under the header; the page takes ownership.
  void addCard(QWidget* card);

  // Runs `refresh` after every change of a setting of `prefs` while the page exists, so
  // the page shows a value changed anywhere (the reset included). `prefs` must outlive it.
  void follow(Preferences& prefs, std::function<void()> refresh);

  // The column of header and cards, padding included.
  QWidget* column() const { return column_; }

 private:
  QWidget* column_;
  QVBoxLayout* stack_;
};

}  // namespace tovi
