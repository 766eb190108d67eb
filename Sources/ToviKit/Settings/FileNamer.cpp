/*
 * Fills a template with one capture's facts, cleans the result into a file name, and finds a path
 * that nothing occupies. baseName replaces the tokens and passes the text through sanitize, whose
 * last step is a cut that never splits a character. withSmartNames yields a namer to call baseName
 * on and leaves its own object unchanged. uniqueURL takes a finished name plus suffix and
 * extension, and numbers it until lstat finds no entry; it alone looks at the disk.
 */
#include "ToviKit/Settings/FileNamer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextBoundaryFinder>

#include <sys/stat.h>

#include <cmath>

namespace tovi {

namespace {

bool pathIsTaken(const QString& path) {
  // lstat, so that a dangling symbolic link counts as taken too.
  struct stat info;
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

bool isLineBreak(QChar c) {
  switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
      return true;
    default:
      return false;
  }
}

// Separator_Space also covers spaces such as U+00A0, which the collapsing of doubled spaces in
// sanitize leaves alone.
bool isBlank(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

// The longest prefix of at most `maxGraphemes` user-visible characters and
// `maxBytes` UTF-8 bytes, cut between characters.
QString cutOnGraphemes(const QString& text, int maxGraphemes, int maxBytes) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  int graphemes = 0;
  int bytes = 0;
  for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
    const int size = int(QStringView(text).mid(end, next - end).toUtf8().size());
    // Whichever limit is reached first ends the cut. With 200 and 200, a text of 100 three-byte
    // characters keeps 66 of them (198 bytes), since the 67th would make 201.
    if (graphemes + 1 > maxGraphemes || bytes + size > maxBytes) break;
    ++graphemes;
    bytes += size;
    end = next;
  }
  return text.left(end);
}

}  // namespace

QString FileNamer::defaultTemplate() { return QStringLiteral("{product} {kind} {date} at {time}"); }

std::vector<FileNamer::Token> FileNamer::tokens() {
  const auto tr = [](const char* text) { return QCoreApplication::translate("FileNamer", text); };
  return {{QStringLiteral("{product}"), tr("App name")}, {QStringLiteral("{kind}"), tr("Recording")},
          {QStringLiteral("{date}"), tr("Date")},        {QStringLiteral("{time}"), tr("Time")},
          {QStringLiteral("{app}"), tr("Captured app")}, {QStringLiteral("{n}"), tr("Counter")},
          {QStringLiteral("{w}"), tr("Width")},          {QStringLiteral("{h}"), tr("Height")},
          {QStringLiteral("{smart}"), tr("Smart name")}};
}

QString FileNamer::baseName(const Context& context, const QTimeZone& timeZone) const {
  const QDateTime local = context.date.toTimeZone(timeZone);
  const QDate day = local.date();
  const QTime time = local.time();
  const QString dateText = QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
  // Dots, because sanitize would turn colons into hyphens.
  const QString timeText =
      QString::asprintf("%02d.%02d.%02d", time.hour(), time.minute(), time.second());
  const auto wholePixels = [&](double v) { return QString::number(qint64(std::trunc(v))); };

  QString name = templateText.isEmpty() ? defaultTemplate() : templateText;
  // The order matters: a value that holds a later token is expanded too.
  name.replace(QStringLiteral("{date}"), dateText);
  name.replace(QStringLiteral("{time}"), timeText);
  // A missing value becomes empty text; sanitize then collapses the doubled space it leaves
  // between its neighbours.
  name.replace(QStringLiteral("{app}"), context.appName.value_or(QString()));
  name.replace(QStringLiteral("{w}"), context.pixelSize ? wholePixels(context.pixelSize->width) : QString());
  name.replace(QStringLiteral("{h}"), context.pixelSize ? wholePixels(context.pixelSize->height) : QString());
  name.replace(QStringLiteral("{kind}"), context.kindName);
  name.replace(QStringLiteral("{product}"), context.productName);
  name.replace(QStringLiteral("{n}"),
               context.counter ? QString::asprintf("%03lld", static_cast<long long>(*context.counter)) : QString());
  // Replaced last, so a token spelled inside the smart title stays as it is, whereas "{n}" in an
  // app name becomes the counter.
  name.replace(QStringLiteral("{smart}"), context.smartTitle.value_or(context.productName));

  const QString cleaned = sanitize(name);
  // Nothing was left, as with the template "..." or a lone token without a value. The comparison
  // keeps the recursion to one level, because the inner call runs with the default template.
  if (cleaned.isEmpty() && templateText != defaultTemplate()) {
    return FileNamer{defaultTemplate()}.baseName(context, timeZone);
  }
  return cleaned;
}

FileNamer FileNamer::withSmartNames(bool on) const {
  // Passing false does not take out a "{smart}" that the user wrote.
  if (!on || templateText.contains(QStringLiteral("{smart}"))) return *this;
  QString adjusted = templateText.isEmpty() ? defaultTemplate() : templateText;
  if (adjusted.contains(QStringLiteral("{product}"))) {
    adjusted.replace(QStringLiteral("{product}"), QStringLiteral("{smart}"));
  } else {
    // The template "{date}" becomes "{smart} {date}".
    adjusted.prepend(QStringLiteral("{smart} "));
  }
  return FileNamer{adjusted};
}

QString FileNamer::scaleSuffix(double scale) {
  const double n = std::round(scale);
  // The negated test also turns away NaN. A scale of 1.5 rounds to 2 and gives "@2x"; 1.4 gives
  // nothing.
  if (!(n >= 2)) return {};
  return QStringLiteral("@%1x").arg(qint64(n));
}

QString FileNamer::uniqueURL(const QString& folder, const QString& baseName, const QString& suffix,
                             const QString& fileExtension) {
  const QDir dir(folder);
  const QString tail = suffix + QLatin1Char('.') + fileExtension;
  QString candidate = dir.filePath(baseName + tail);
  for (qint64 n = 2; pathIsTaken(candidate); ++n) {
    candidate = dir.filePath(baseName + QLatin1Char(' ') + QString::number(n) + tail);
  }
  return candidate;
}

QString FileNamer::sanitize(const QString& text) {
  QString s;
  s.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('/') || c == QLatin1Char(':')) {
      s += QLatin1Char('-');
    } else if (isLineBreak(c)) {
      // CR LF is one line break.
      if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
      s += QLatin1Char(' ');
    } else {
      s += c;
    }
  }
  while (s.contains(QStringLiteral("  "))) s.replace(QStringLiteral("  "), QStringLiteral(" "));

  // Blanks are skipped before dots, so that a dot behind leading blanks is still found: "  .x"
  // becomes "x".
  qsizetype start = 0;
  qsizetype end = s.size();
  while (start < end && isBlank(s.at(start))) ++start;
  while (end > start && isBlank(s.at(end - 1))) --end;
  while (start < end && s.at(start) == QLatin1Char('.')) ++start;
  return cutOnGraphemes(s.mid(start, end - start), maxNameCharacters, maxNameBytes);
}

}  // namespace tovi
