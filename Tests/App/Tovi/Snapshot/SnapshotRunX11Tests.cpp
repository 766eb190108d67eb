// The built application's "--snapshot-windows" on the shared X server, as a new user runs
// it: a home of its own (settings, data, temporary files), run to its end.
#include "Platform/DefaultsStore.h"
#include "Support/PictavoProcess.h"
#include "Support/ReferencePicture.h"
#include "Support/TestEnvironment.h"
#include "Support/X11Helpers.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

class SnapshotRunOnX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY"));
    ASSERT_TRUE(home_.isValid());
    for (const QString& folder : {runtimeFolder(), tmpFolder()}) {
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }

  QString path(const QString& name) const { return home_.filePath(name); }
  QString runtimeFolder() const { return path(QStringLiteral("runtime")); }
  QString tmpFolder() const { return path(QStringLiteral("tmp")); }
  QString suiteFolder() const { return path(QStringLiteral(".config/org.pictavo.Pictavo")); }

  // One run to its end, which must be a normal quit.
  void run(const QString& folder) const {
    // The run leaves the pointer where it is: kept off its windows, none is pictured
    // hovered (a row of the General page grows a note under the pointer).
    test::movePointer({0, 0});
    QProcess process;
    test::startPictavo(process, path(QStringLiteral(".config")), runtimeFolder(),
                       {QStringLiteral("--snapshot-windows"), folder},
                       {QStringLiteral("HOME=") + home_.path(),
                        QStringLiteral("XDG_DATA_HOME=") + path(QStringLiteral(".local/share")),
                        QStringLiteral("XDG_CACHE_HOME=") + path(QStringLiteral(".cache")),
                        QStringLiteral("TMPDIR=") + tmpFolder(),
                        // Qt's FFmpeg media backend, which plays the recording in the result
                        // window, leaks a few of FFmpeg's allocations that the sanitizer's
                        // report at exit would turn into a failure.
                        QStringLiteral("ASAN_OPTIONS=detect_leaks=0")});
    ASSERT_TRUE(process.waitForFinished(330000)) << "the run did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }

  // The user's own settings, to prove they are left alone.
  QByteArray prepareUserSettings() const {
    qputenv(DefaultsStore::directoryVariable, QFile::encodeName(suiteFolder()));
    const std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
    qunsetenv(DefaultsStore::directoryVariable);
    store->set(QStringLiteral("afterCopy"), true);
    store->set(QStringLiteral("historyDays"), qint64(7));
    QFile file(store->filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray userSettings() const {
    QFile file(suiteFolder() + QStringLiteral("/org.pictavo.Pictavo.plist"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // What the run left behind it: scratch settings, scratch history, the demo recording
  // and what was made of it.
  void expectNoScratchLeft() const {
    EXPECT_FALSE(QFile::exists(suiteFolder() + QStringLiteral("/org.pictavo.Pictavo.snapshots.plist")));
    EXPECT_EQ(QDir(tmpFolder()).entryList({QStringLiteral("tovi-snapshot-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
  }

  QTemporaryDir home_;
};

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(SnapshotRunOnX11, PicturesEveryStagedWindowAndReportsInRunOrder) {
  const QByteArray mine = prepareUserSettings();
  ASSERT_FALSE(mine.isEmpty());
  const QString folder = path(QStringLiteral("shots/new"));
  run(folder);

  const QByteArray bytes = contents(folder + QStringLiteral("/report.txt"));
  // Every line ends with a line feed, the last too.
  ASSERT_TRUE(bytes.endsWith('\n')) << bytes.toStdString();
  const QStringList lines = QString::fromUtf8(bytes.chopped(1)).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2) << bytes.toStdString();
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("screen 1600×1000 pt, scale 1.0, "))) << lines.first().toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("done"));
  // Literal lines, and patterns for what depends on the text recognition, the encoders
  // and how far the history has read its pictures in its fixed wait (never -1: the
  // history window has its model). An optional line may be missing.
  const auto literal = [](const char* line) { return QRegularExpression::escape(QString::fromUtf8(line)); };
  struct Line {
    QString pattern;
    bool optional = false;
  };
  const QList<Line> expected = {
      {literal("01-onboarding-welcome: 1 window image(s)")},
      {literal("02-onboarding-permission: 1 window image(s)")},
      {literal("03-onboarding-shortcuts: 1 window image(s)")},
      {literal("04-select-area: 1 window image(s)")},
      {literal("05-select-window: 1 window image(s)")},
      {literal("06-magnifier: 1 window image(s)")},
      {literal("07-all-in-one: 1 window image(s)")},
      {literal("08-record-choose: 1 window image(s)")},
      {QStringLiteral("text recognized: \\d+ lines; contains invoice: true")},
      {QStringLiteral("sensitive data hidden: [1-9]\\d* — .+")},
      {literal("after hiding, still readable: email false, card false, key false")},
      // Frames of 7 cs over 4 s; 1280 × 800 brought within 1200 pixels.
      {QStringLiteral("GIF: 57 frames, 4\\.0 s, 1200×750")},
      {QStringLiteral("compact copy: 1280×800, [1-9]\\d* KB")},
      {literal("09-quick-access: 3 window image(s)")},
      {literal("10-quick-access-hover: 1 window image(s)")},
      {literal("11-editor: 1 window image(s)")},
      {literal("12-editor-selected: 1 window image(s)")},
      {literal("13-editor-background: 1 window image(s)")},
      {literal("14-editor-crop: 1 window image(s)")},
      {literal("15-editor-hidden-sensitive: 1 window image(s)")},
      {literal("31-editor-text-bar: 1 window image(s)")},
      // Six strokes, each finished as a shape or left a smoothed pen stroke.
      {QStringLiteral("smart pen: (arrow|line|rectangle|ellipse|pen\\(smoothed\\))(, (arrow|line|rectangle|ellipse|"
                      "pen\\(smoothed\\))){5}")},
      {literal("32-pen-before: 1 window image(s)")},
      {literal("33-pen-after: 1 window image(s)")},
      {literal("16-pinned: 1 window image(s)")},
      {literal("17-history: 1 window image(s)")},
      {QStringLiteral("history search “invoice”: \\d+ result\\(s\\)")},
      {QStringLiteral("history search “4242” \\(inside a word group\\): \\d+ result\\(s\\)")},
      {literal("18-history-search: 1 window image(s)")},
      {literal("19-settings-general: 1 window image(s)")},
      {literal("20-settings-saving: 1 window image(s)")},
      {literal("20b-settings-saving-scrolled: 1 window image(s)"), true},
      {literal("21-settings-thumbnails: 1 window image(s)")},
      {literal("22-settings-capture: 1 window image(s)")},
      {literal("23-settings-recording: 1 window image(s)")},
      {literal("24-settings-shortcuts: 1 window image(s)")},
      {literal("25-settings-history: 1 window image(s)")},
      {literal("26-settings-about: 1 window image(s)")},
      {literal("25-recording: 2 window image(s)")},
      {literal("26-keystrokes: 1 window image(s)")},
      {literal("27-recording-result: 1 window image(s)")},
      // Eleven frames, 180 px apart, each 500 px high.
      {literal("scrolling stitch: 2300 px of 2400 px page (frames up to 2300)")},
      {literal("28-scrolling: 2 window image(s)")},
      {literal("35-whats-new: 1 window image(s)")},
      {literal("34-icons: 1 window image(s)")},
      {literal("29-toast: 1 window image(s)")},
      {literal("30-countdown: 1 window image(s)")},
      {QStringLiteral("menu: [1-9]\\d* items")},
      {literal("done")},
  };
  qsizetype at = 1;
  for (const Line& line : expected) {
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(line.pattern));
    const bool matches = at < lines.size() && pattern.match(lines[at]).hasMatch();
    if (!matches && line.optional) continue;
    ASSERT_TRUE(matches) << "line " << at + 1 << ": " << (at < lines.size() ? lines[at].toStdString() : "(none)")
                         << " does not match " << line.pattern.toStdString() << "\n" << bytes.toStdString();
    ++at;
  }
  EXPECT_EQ(at, lines.size()) << bytes.toStdString();

  // The menu's rows, as many as the report says.
  const QRegularExpressionMatch menu = QRegularExpression(QStringLiteral("^menu: (\\d+) items$")).match(lines[lines.size() - 2]);
  ASSERT_TRUE(menu.hasMatch()) << lines[lines.size() - 2].toStdString();
  const QByteArray menuText = contents(folder + QStringLiteral("/menu.txt"));
  ASSERT_TRUE(menuText.endsWith('\n')) << menuText.toStdString();
  const QStringList rows = QString::fromUtf8(menuText.chopped(1)).split(QLatin1Char('\n'));
  EXPECT_EQ(rows.size(), menu.captured(1).toInt());
  EXPECT_TRUE(rows.contains(QStringLiteral("Quit Pictavo  q"))) << rows.join(QLatin1Char('|')).toStdString();

  const struct {
    const char* file;
    QSize size;
  } pictures[] = {{"01-onboarding-welcome", {620, 580}},  {"02-onboarding-permission", {620, 580}},
                  {"03-onboarding-shortcuts", {620, 580}}, {"35-whats-new", {560, 680}},
                  {"34-icons", {760, 330}},                {"28-scrolling-1", {240, 420}},
                  {"04-select-area", {1600, 1000}},        {"05-select-window", {1600, 1000}},
                  {"06-magnifier", {1600, 1000}},          {"07-all-in-one", {1600, 1000}},
                  {"08-record-choose", {1600, 1000}},      {"19-settings-general", {860, 640}},
                  {"26-settings-about", {860, 640}},       {"26-keystrokes", {520, 64}}};
  for (const auto& picture : pictures)
    EXPECT_EQ(QImage(folder + QLatin1Char('/') + QLatin1String(picture.file) + QStringLiteral(".png")).size(),
              picture.size)
        << picture.file;
  // The steady pictures against their goldens (PICTAVO_REWRITE_PICTURES=1 rewrites them).
  for (const char* name :
       {"01-onboarding-welcome", "35-whats-new", "34-icons", "28-scrolling-1", "11-editor", "19-settings-general"}) {
    const QString file = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    EXPECT_TRUE(test::matchesReferencePicture(QImage(file), QLatin1String(name), {24, 0.002},
                                              QStringLiteral("snapshots")));
  }
  // Every counted window has its picture, and there is no other.
  const QStringList written = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  QStringList expectedFiles{"01-onboarding-welcome.png", "02-onboarding-permission.png", "03-onboarding-shortcuts.png",
                         "04-select-area.png", "05-select-window.png", "06-magnifier.png", "07-all-in-one.png",
                         "08-record-choose.png", "09-quick-access-1.png", "09-quick-access-2.png",
                         "09-quick-access-3.png", "10-quick-access-hover.png", "11-editor.png",
                         "12-editor-selected.png", "13-editor-background.png", "14-editor-crop.png",
                         "15-editor-hidden-sensitive.png", "16-pinned.png", "17-history.png",
                         "18-history-search.png", "19-settings-general.png", "20-settings-saving.png",
                         "20b-settings-saving-scrolled.png", "21-settings-thumbnails.png",
                         "22-settings-capture.png", "23-settings-recording.png", "24-settings-shortcuts.png",
                         "25-recording-1.png", "25-recording-2.png", "25-settings-history.png",
                         "26-keystrokes.png", "26-settings-about.png", "27-recording-result.png",
                         "28-scrolling-1.png", "28-scrolling-2.png", "29-toast.png", "30-countdown.png",
                         "31-editor-text-bar.png", "32-pen-before.png", "33-pen-after.png", "34-icons.png",
                         "35-whats-new.png"};
  // The saving page is pictured scrolled only when it scrolls.
  if (!lines.contains(QStringLiteral("20b-settings-saving-scrolled: 1 window image(s)")))
    expectedFiles.removeAll(QStringLiteral("20b-settings-saving-scrolled.png"));
  EXPECT_EQ(written, expectedFiles);
  expectNoScratchLeft();
  EXPECT_EQ(userSettings(), mine);
}

TEST_F(SnapshotRunOnX11, AFolderThatCannotBeMadeStillRunsToItsEnd) {
  QFile blocker(path(QStringLiteral("shots")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  run(path(QStringLiteral("shots")));
  EXPECT_EQ(QDir(home_.path()).entryList({QStringLiteral("*.png"), QStringLiteral("report.txt")}, QDir::Files),
            QStringList());
  expectNoScratchLeft();
}

}  // namespace
}  // namespace tovi
