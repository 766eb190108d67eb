#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>
#include <stop_token>

namespace tovi {

// What the keystroke capsule shows: the last key, until 1.4 s pass without another. The
// delay runs on the current Async clock. GUI thread only.
class KeystrokeModel : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds hideDelay{1400};

  ~KeystrokeModel() override;

  // Absent: no capsule.
  const std::optional<QString>& text() const { return text_; }
  // Announces textChanged() only when the text differs.
  void setText(std::optional<QString> text);
  // Shows `text` and restarts the delay after which it goes.
  void show(const QString& text);

 signals:
  void textChanged();

 private:
  std::optional<QString> text_;
  // Stops the pending hide.
  std::optional<std::stop_source> hide_;
};

}  // namespace tovi
