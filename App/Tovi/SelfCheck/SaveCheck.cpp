#include "Tovi/SelfCheck/SaveCheck.h"

#include "Platform/Async.h"
#include "Platform/DefaultsStore.h"
#include "Tovi/Capture/CaptureActions.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/ApplicationWindows.h"
#include "Tovi/History/HistoryController.h"
#include "Tovi/SelfCheck/SaveCheckSettings.h"
#include "Tovi/SelfCheck/TestPicture.h"
#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/TextLines.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUuid>

#include <algorithm>
#include <chrono>

namespace tovi::SaveCheck {

namespace {

using namespace std::chrono_literals;
using Item = std::shared_ptr<CaptureItem>;

// How long smart naming is given to rename the saved file, and how often to look.
constexpr Async::Duration namingLimit = 25s;
constexpr Async::Duration namingPoll = 250ms;

QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

QString withoutOuterSlashes(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  qsizetype first = 0;
  qsizetype last = clean.size();
  while (first < last && clean[first] == QLatin1Char('/')) ++first;
  while (last > first && clean[last - 1] == QLatin1Char('/')) --last;
  return clean.mid(first, last - first);
}

QString quoted(const QString& name) {
  QString out = QStringLiteral("\"");
  for (const QChar c : name) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
      out += QLatin1Char('\\');
      out += c;
    } else if (c == QLatin1Char('\n')) {
      out += QStringLiteral("\\n");
    } else if (c == QLatin1Char('\r')) {
      out += QStringLiteral("\\r");
    } else if (c == QLatin1Char('\t')) {
      out += QStringLiteral("\\t");
    } else if (c.category() == QChar::Other_Control) {
      out += QStringLiteral("\\u{%1}").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out + QLatin1Char('"');
}

void firstLaunch(const QString& folder, const QString& report, SaveCheckSettings& settings,
                 DefaultsStore& scratch, QStringList lines, ApplicationWindows& windows) {
  settings.chooseFolder(folder);
  scratch.set(phaseKey, QStringLiteral("chosen"));
  lines << QStringLiteral("run 1: folder chosen ") + settings.chosenFolder();
  writeReport(lines, report);
  windows.quit();
}

// The second launch once its capture is made: everything here waits on the clock, and
// the steps go on however a wait ends.
QCoro::Task<> check(Item item, QString folder, QString report, QStringList lines,
                    std::shared_ptr<DefaultsStore> scratch, QString history, Services services,
                    CaptureActions& actions, ApplicationWindows& windows) {
  co_await Async::sleep(4s);
  services.deliver(item);
  co_await Async::sleep(300ms);
  const QStringList saved = listing(folder);
  lines << QStringLiteral("files right after the capture: ") + writtenForm(saved);

  const Async::TimePoint start = Async::Clock::current().now();
  QStringList named = saved;
  while (named == saved && Async::Clock::current().now() - start < namingLimit) {
    co_await Async::sleep(namingPoll);
    named = listing(folder);
  }
  const double seconds = std::chrono::duration<double>(Async::Clock::current().now() - start).count();
  lines << QString::asprintf("files after smart naming (%.1f s): ", seconds) + writtenForm(named);
  lines << QStringLiteral("saved: ") +
               (item->savedURL ? QFileInfo(*item->savedURL).fileName() : QStringLiteral("none"));

  // What a drag out of the thumbnail does to the files: the dragged copy is made, and
  // the receiver is done with it.
  if (const Result<QString, ExportError> dragged = actions.exportFile(*item)) QFile::remove(dragged.value());
  lines << QStringLiteral("after a drag, the saved file stays: ") +
               text(item->savedURL && QFile::exists(*item->savedURL));

  // The next check starts again with a first launch.
  scratch->removeDomain();
  services.closeThumbnails();
  writeReport(lines, report);
  windows.quit();
  QDir(history).removeRecursively();
}

void secondLaunch(const QString& folder, const QString& report, const SaveCheckSettings& settings,
                  std::shared_ptr<DefaultsStore> scratch, const QString& history, QStringList lines,
                  const Services& services, CaptureActions& actions, ApplicationWindows& windows) {
  lines << QStringLiteral("run 2: folder after relaunch ") + settings.chosenFolder() +
               QStringLiteral(" — same: ") + text(sameFolder(settings.saveFolder(), folder));
  const std::optional<QImage> picture = TestPicture::make();
  if (!picture) {
    // Nothing to deliver: the launch ends with what it found, and the phase stays for
    // another try.
    writeReport(lines, report);
    windows.quit();
    return;
  }
  auto item = std::make_shared<CaptureItem>(CaptureKind::area, *picture, 2, QStringLiteral("Check"),
                                            QDateTime::currentDateTime());
  services.prewarmSmartTitles();
  check(std::move(item), folder, report, std::move(lines), std::move(scratch), history, services, actions,
        windows);
}

}  // namespace

QString suiteName() { return DefaultsStore::bundleIdentifier + QStringLiteral(".savecheck"); }

void run(const QString& given, const QString& report, Services services, CaptureActions& actions,
         ApplicationWindows& windows) {
  // The folder as the file system names it from here, "." and ".." resolved and no "/"
  // at its end, so that the report and the chosen folder say where the files went.
  const QString folder = QDir::cleanPath(QDir::current().absoluteFilePath(given));
  // Before anything asks for the settings or the history: from here on they are the
  // scratch suite's, and the check's capture is filed, as every capture is, in a history
  // of its own that goes with the check. The user's own are neither read nor written.
  std::shared_ptr<DefaultsStore> scratch = DefaultsStore::suite(suiteName());
  SaveCheckSettings& settings = services.settings(scratch);
  const QString history = QDir(QDir::tempPath())
                              .filePath(QStringLiteral("tovi-savecheck-history-") +
                                        QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
  HistoryController::setFolderOverride(history);
  QStringList lines = readReport(report);
  if (scratch->value(phaseKey))
    secondLaunch(folder, report, settings, std::move(scratch), history, std::move(lines), services, actions,
                 windows);
  else
    firstLaunch(folder, report, settings, *scratch, std::move(lines), windows);
}

QStringList readReport(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {};
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  if (utf8.hasError()) return {};
  QStringList lines = text.split(QLatin1Char('\n'));
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void writeReport(const QStringList& lines, const QString& path) {
  (void)AtomicFile::replace(TextLines::utf8(lines), path);
}

QStringList listing(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Unsorted);
}

QString writtenForm(QStringList names) {
  std::sort(names.begin(), names.end());
  QStringList items;
  for (const QString& name : names) items << quoted(name);
  return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool sameFolder(const QString& saveFolder, const QString& folder) {
  return withoutOuterSlashes(saveFolder) == withoutOuterSlashes(folder);
}

}  // namespace tovi::SaveCheck
