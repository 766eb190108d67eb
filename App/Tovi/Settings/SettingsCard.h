#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace tovi {

// A group of rows on a rounded body, with an optional capitalised caption above it. The
// card adds no padding inside its body and no lines between rows: rows carry their own.
class SettingsCard : public QWidget {
  Q_OBJECT

 public:
  explicit SettingsCard(std::optional<QString> title, QWidget* parent = nullptr);

  // Appends a row (or a divider) to the body; the card takes ownership.
  void addRow(QWidget* row);
  // Appends a row with a divider above it, unless it is the card's first.
  void addDividedRow(QWidget* row);

  // The caption, none without a title.
  QLabel* caption() const { return caption_; }
  QWidget* body() const { return body_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QLabel* caption_ = nullptr;
  QWidget* body_;
  QVBoxLayout* rows_;
};

}  // namespace tovi
