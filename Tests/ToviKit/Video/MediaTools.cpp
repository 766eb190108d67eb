/*
 * Runs ffmpeg and ffprobe as child processes and turns what they print or write into values that
 * tests can compare. Everything goes through run(); the probing helpers parse ffprobe's JSON,
 * while the others have ffmpeg write a file. A failed tool is recorded as a non-fatal test
 * failure, so callers carry on and may get an empty result.
 */
#include "MediaTools.h"

#include <gtest/gtest.h>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>

namespace tovi {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Size.
void PrintTo(const Size& size, std::ostream* os) { *os << size.width << " x " << size.height; }
}  // namespace tovi

namespace tovi::test {

ToolRun run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  ToolRun result;
  // A tool that cannot start, crashes or runs past 120 s yields the default ToolRun, without its
  // output.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return result;
  result.exitCode = process.exitCode();
  result.out = process.readAllStandardOutput();
  result.err = process.readAllStandardError();
  return result;
}

// Splits at spaces and knows no quoting, so paths are added as list entries of their own.
QStringList words(const char* line) {
  return QString::fromLatin1(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The exit code is left for the caller to check.
ToolRun probe(const QString& path, const QStringList& arguments) {
  return run(QStringLiteral("ffprobe"), words("-v error") + arguments + QStringList{path});
}

ToolRun decode(const QString& input, const char* options, const QString& output) {
  // ffmpeg applies options to the file that follows them, so `options` after the input act on the
  // output.
  const ToolRun decoded = run(QStringLiteral("ffmpeg"), words("-v error -i") + QStringList{input} +
                                                            words(options) + QStringList{output});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.err.toStdString();
  return decoded;
}

QJsonArray probeEntries(const QString& path, const QString& entries, const QString& streams) {
  QStringList arguments{QStringLiteral("-show_entries"), entries, QStringLiteral("-of"),
                        QStringLiteral("json")};
  // Without a selection ffprobe reports on every stream.
  if (!streams.isEmpty()) arguments << QStringLiteral("-select_streams") << streams;
  const ToolRun probed = probe(path, arguments);
  EXPECT_EQ(probed.exitCode, 0) << probed.err.toStdString();
  const QJsonObject report = QJsonDocument::fromJson(probed.out).object();
  // "frame=..." is reported under "frames", "stream=..." under "streams" and so on.
  return report.value(entries.section(QLatin1Char('='), 0, 0) + QLatin1Char('s')).toArray();
}

std::vector<double> frameTimes(const QString& path) {
  std::vector<double> times;
  for (const QJsonValue frame : probeEntries(path, QStringLiteral("frame=pts_time"), QStringLiteral("v:0"))) {
    // ffprobe writes times as JSON strings; a frame without one counts as 0.
    times.push_back(frame[QStringLiteral("pts_time")].toString().toDouble());
  }
  return times;
}

QStringList streamTypes(const QString& path) {
  QStringList types;
  for (const QJsonValue stream : probeEntries(path, QStringLiteral("stream=codec_type"))) {
    types << stream[QStringLiteral("codec_type")].toString();
  }
  return types;
}

QImage firstFrame(const QString& path) {
  // The picture lands beside the video, clip.mp4 giving clip.mp4.png, so that folder must be
  // writable.
  const QString png = path + QStringLiteral(".png");
  decode(path, "-frames:v 1 -y", png);
  return QImage(png);
}

void writeTurned(const QString& source, int degrees, const QString& to) {
  // The coded pictures are copied as they are; only the rotation is set.
  const ToolRun made = run(QStringLiteral("ffmpeg"), words("-v error -y -i") + QStringList{source} + words("-c copy") +
                                                         QStringList{QStringLiteral("-metadata:s:v:0"),
                                                                     QStringLiteral("rotate=%1").arg(degrees), to});
  EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
}

}  // namespace tovi::test
