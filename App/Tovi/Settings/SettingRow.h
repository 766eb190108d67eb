#pragma once

#include "Tovi/Settings/RowContent.h"

#include <QWidget>

#include <chrono>
#include <stop_token>

class QLabel;

namespace tovi {

class DetailReveal;

// One row of a settings card: icon, title over a wrapping subtitle, and a control at the
// trailing edge. The row highlights under the pointer; a row with a detail reveals it in
// an information box once the pointer has rested on it for `revealDelay`, and hides it,
// animated (DetailReveal), when the pointer leaves. The tooltip is the detail, else the
// subtitle.
class SettingRow : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds revealDelay{650};

  // The row takes ownership of `trailing` (may be null).
  SettingRow(RowContent content, QWidget* trailing, QWidget* parent = nullptr);
  ~SettingRow() override;

  // Shows another subtitle, for a row whose subtitle follows a setting.
  void setSubtitle(const QString& subtitle);
  QString subtitle() const { return content_.subtitle; }

  bool isHovering() const { return hovering_; }
  bool isDetailShown() const { return showDetail_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void hoverChanged(bool hovering);
  void setDetailShown(bool shown);

  RowContent content_;
  QLabel* subtitle_;
  DetailReveal* detail_ = nullptr;
  bool hovering_ = false;
  bool showDetail_ = false;
  // Stops the reveal that is waiting, if any.
  std::stop_source pending_;
};

}  // namespace tovi
