#pragma once

#include <QString>
#include <QWidget>

#include <vector>

class QAbstractButton;

namespace tovi {

class Preferences;

// The row of file-name parts under the name pattern: one small button per token of the
// namer, each adding its token to the end of the pattern.
class FlowTokens : public QWidget {
  Q_OBJECT

 public:
  // `prefs` must outlive the row.
  explicit FlowTokens(Preferences& prefs, QWidget* parent = nullptr);

  // `pattern` with `token` added, one space between them unless the pattern is empty or
  // already ends in a space.
  static QString appended(const QString& pattern, const QString& token);

  // The buttons in the namer's token order.
  const std::vector<QAbstractButton*>& buttons() const { return buttons_; }

 private:
  std::vector<QAbstractButton*> buttons_;
};

}  // namespace tovi
