#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace tovi {

class ApplicationWindows;
class CaptureActions;
class CaptureItem;
class DefaultsStore;
class SaveCheckSettings;

// "--check-save <folder> <report>": checks, over two launches with the same arguments,
// that the save folder chosen in one launch is still the save folder after a relaunch,
// that a delivered capture is written into it at once, how long smart naming takes to
// rename the file, and that dragging the capture out leaves the saved file where it is.
// Both launches keep their settings in a scratch suite, never in the user's, the check's
// capture stays out of the user's history, and both append their findings to the
// report, one line each. Main thread only.
//
//   SaveCheck::run(folder, report, services, actions, windows);   // then return from the launch
namespace SaveCheck {

struct Services {
  // The application's settings, kept from now on in `scratch` rather than in the user's
  // suite; asked for before anything else of the application is.
  std::function<SaveCheckSettings&(std::shared_ptr<DefaultsStore> scratch)> settings;
  std::function<void()> prewarmSmartTitles;
  // Delivers a capture as every capture is delivered, without the shutter sound.
  std::function<void(const std::shared_ptr<CaptureItem>& item)> deliver;
  std::function<void()> closeThumbnails;
};

// The scratch suite's key that tells the launches apart: absent in the first.
inline constexpr QLatin1String phaseKey{"phase"};
// The scratch suite: the application's own name followed by ".savecheck".
QString suiteName();

// One launch of the check, returning at once: the first launch has written its line and
// asked the application to end; the second has started the task that checks, writes its
// lines and ends the application. The file a drag out of the capture's thumbnail hands
// over is written by `actions`, and each launch ends through `windows`; both outlive the
// check. A relative `folder` names a folder in the working directory; the check reports
// it absolute, without a "/" at its end.
void run(const QString& folder, const QString& report, Services services, CaptureActions& actions,
         ApplicationWindows& windows);

// The report's lines so far when the file reads as UTF-8, else none. The line feed that
// ends the last line starts no line of its own.
QStringList readReport(const QString& path);
// Replaces the report with the lines, each ended by "\n". A report that cannot be written
// is let go.
void writeReport(const QStringList& lines, const QString& path);
// The names in `folder` as the file system returns them, "." and ".." left out; none
// when it cannot be listed.
QStringList listing(const QString& folder);
// The names sorted, each quoted with '"', '\' and control characters escaped, in
// brackets: ["a \"b\"", "c\\d"]; "[]" when there are none.
QString writtenForm(QStringList names);
// Whether two paths name the same folder once "." and ".." are resolved and leading and
// trailing "/" are left out; compared as text, the file system is not asked.
bool sameFolder(const QString& saveFolder, const QString& folder);

}  // namespace SaveCheck

}  // namespace tovi
