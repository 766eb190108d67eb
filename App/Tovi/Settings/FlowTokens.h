#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace tovi {

// The row of file-name parts under the name pattern: one small button per token of the
// namer; a click offers its token to whoever puts it into the pattern.
class FlowTokens : public QWidget {
  Q_OBJECT

 public:
  explicit FlowTokens(QWidget* parent = nullptr);

  // The buttons in the namer's token order.
  const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

 signals:
  // A part's button was clicked: its token, such as "{date}".
  void chosen(const QString& token);

 private:
  std::vector<QAbstractButton*> buttons_;
};

}  // namespace tovi
