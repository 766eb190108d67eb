#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

namespace tovi {

// The snapshot mode's output: each window pictured as a PNG in one folder, and the report
// of what was pictured, one line per note. Main thread only.
//
//   WindowSnapshots shots(folder);
//   shots.note(QStringLiteral("screen …"));
//   shots.save(QStringLiteral("35-whats-new"), {window});
//   shots.writeReport();
class WindowSnapshots {
 public:
  explicit WindowSnapshots(QString folder) : folder_(std::move(folder)) {}

  // Appends `line` to the report and logs it as "Pictavo snapshot: <line>".
  void note(const QString& line);

  // Pictures every window that is visible and has a native window, as "<name>.png", or
  // "<name>-<position>.png" when the list holds two or more (positions count the windows
  // left out), then notes "<name>: <count> window image(s)". A window whose picture cannot
  // be encoded or written still counts: it was there to be pictured. Returns the count.
  int save(const QString& name, const std::vector<QWidget*>& windows);

  const QStringList& lines() const { return lines_; }
  // "report.txt" in the folder: the lines joined by "\n", nothing after the last, written
  // whole or not at all. False when it could not be written.
  bool writeReport() const;

 private:
  QString folder_;
  QStringList lines_;
};

}  // namespace tovi
