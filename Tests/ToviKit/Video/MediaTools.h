#pragma once

#include "ToviKit/Model/Size.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QString>
#include <QStringList>

#include <ostream>
#include <vector>

namespace tovi {
void PrintTo(const Size& size, std::ostream* os);
}

// The video tests check the files from outside, with the command-line tools.
namespace tovi::test {

struct ToolRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

// Runs `program` to its end (a generous bound); exitCode stays -1 when it did not end normally.
ToolRun run(const QString& program, const QStringList& arguments);
// "-v error -i" as a list.
QStringList words(const char* line);
// ffprobe with `arguments` on `path`.
ToolRun probe(const QString& path, const QStringList& arguments);
// Decodes `input` into `output` ("-" is the standard output) with the output options;
// fails the current test when ffmpeg does.
ToolRun decode(const QString& input, const char* options, const QString& output = QStringLiteral("-"));
// What ffprobe reports of the file's streams, packets or frames ("-show_entries" `entries`),
// one object for each, of the streams `streams` selects ("v:0") or all.
QJsonArray probeEntries(const QString& path, const QString& entries, const QString& streams = {});
// The presentation times of the decoded video frames, in seconds.
std::vector<double> frameTimes(const QString& path);
// The codec types of the file's streams, in order.
QStringList streamTypes(const QString& path);
// The first frame a player shows.
QImage firstFrame(const QString& path);
// `source` copied into `to` as it is but for a display matrix on its video track that
// turns the picture by `degrees`, as a phone's or a turned screen's recording carries.
void writeTurned(const QString& source, int degrees, const QString& to);

}  // namespace tovi::test
