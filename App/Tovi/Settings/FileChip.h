#pragma once

#include <QString>
#include <QWidget>

namespace tovi {

// A sample file name in a rounded chip: a film sign for videos, a photo sign otherwise,
// the name in a monospaced face, shortened in the middle when the chip is too narrow.
class FileChip : public QWidget {
  Q_OBJECT

 public:
  explicit FileChip(QString name, QWidget* parent = nullptr);

  // "film" for names ending exactly in ".mp4" or ".gif", else "photo".
  static QString symbolFor(const QString& name);

  const QString& name() const { return name_; }
  // Shows another name, for a chip that follows a setting.
  void setName(QString name);
  // The name as it fits the chip's present width.
  QString shownName() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString name_;
  QFont font_;
};

}  // namespace tovi
