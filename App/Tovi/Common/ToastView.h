#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace tovi {

// The face of a toast: a green symbol beside a title and an optional dimmed detail, on a
// dark rounded panel with a faint light border. It takes its natural size, at most
// maxWidth wide: longer texts wrap, the title as far as it needs, the detail to four lines
// (room for a reason and a whole path) with the rest cut short by an ellipsis. A symbol we do not draw shows
// no image.
class ToastView : public QWidget {
  Q_OBJECT

 public:
  ToastView(QString title, std::optional<QString> detail, QString symbol, QWidget* parent = nullptr);

  const QString& title() const { return title_; }
  const std::optional<QString>& detail() const { return detail_; }
  const QString& symbol() const { return symbol_; }
  // The texts' lines as shown.
  const QStringList& titleLines() const { return titleLines_; }
  const QStringList& detailLines() const { return detailLines_; }

  QSize sizeHint() const override { return size(); }

  static constexpr int maxWidth = 420;
  static constexpr qreal cornerRadius = 14;
  static constexpr int detailMaxLines = 4;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  std::optional<QString> detail_;
  QString symbol_;
  bool hasSymbol_;
  QFont titleFont_;
  QFont detailFont_;
  QStringList titleLines_;
  QStringList detailLines_;
  // The text column's size, and the height of the row the symbol and the column are
  // centred in.
  qreal textWidth_ = 0;
  qreal columnHeight_ = 0;
  qreal rowHeight_ = 0;
};

}  // namespace tovi
