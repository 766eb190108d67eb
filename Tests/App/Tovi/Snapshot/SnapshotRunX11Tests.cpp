// The built application's "--snapshot-windows" on the shared X server, as a new user runs
// it: a home of its own (settings, data, temporary files), run to its end.
#include "Platform/DefaultsStore.h"
#include "Support/PictavoProcess.h"
#include "Support/ReferencePicture.h"
#include "Support/TestEnvironment.h"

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
    QProcess process;
    test::startPictavo(process, path(QStringLiteral(".config")), runtimeFolder(),
                       {QStringLiteral("--snapshot-windows"), folder},
                       {QStringLiteral("HOME=") + home_.path(),
                        QStringLiteral("XDG_DATA_HOME=") + path(QStringLiteral(".local/share")),
                        QStringLiteral("XDG_CACHE_HOME=") + path(QStringLiteral(".cache")),
                        QStringLiteral("TMPDIR=") + tmpFolder()});
    ASSERT_TRUE(process.waitForFinished(100000)) << "the run did not end";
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
  EXPECT_FALSE(bytes.endsWith('\n'));
  const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  ASSERT_GE(lines.size(), 2) << bytes.toStdString();
  EXPECT_TRUE(lines.first().startsWith(QStringLiteral("screen 1600×1000 pt, scale 1.0, "))) << lines.first().toStdString();
  EXPECT_EQ(lines.last(), QStringLiteral("done"));
  // Literal lines, and patterns for the measurements whose figures depend on the text
  // recognition and the encoders.
  const auto literal = [](const char* line) { return QRegularExpression::escape(QString::fromUtf8(line)); };
  const QStringList expected = {
      literal("01-onboarding-welcome: 1 window image(s)"),
      literal("02-onboarding-permission: 1 window image(s)"),
      literal("03-onboarding-shortcuts: 1 window image(s)"),
      literal("04-select-area: 1 window image(s)"),
      literal("05-select-window: 1 window image(s)"),
      literal("06-magnifier: 1 window image(s)"),
      literal("07-all-in-one: 1 window image(s)"),
      literal("08-record-choose: 1 window image(s)"),
      QStringLiteral("text recognized: \\d+ lines; contains invoice: true"),
      QStringLiteral("sensitive data hidden: [1-9]\\d* — .+"),
      literal("after hiding, still readable: email false, card false, key false"),
      // Frames of 7 cs over 4 s; 1280 × 800 brought within 1200 pixels.
      QStringLiteral("GIF: 57 frames, 4\\.0 s, 1200×750"),
      QStringLiteral("compact copy: 1280×800, [1-9]\\d* KB"),
      literal("09-quick-access: 3 window image(s)"),
      literal("10-quick-access-hover: 1 window image(s)"),
      literal("16-pinned: 1 window image(s)"),
      literal("19-settings-general: 1 window image(s)"),
      literal("20-settings-saving: 1 window image(s)"),
      // The Saving page is taller than the window.
      literal("20b-settings-saving-scrolled: 1 window image(s)"),
      literal("21-settings-thumbnails: 1 window image(s)"),
      literal("22-settings-capture: 1 window image(s)"),
      literal("23-settings-recording: 1 window image(s)"),
      literal("24-settings-shortcuts: 1 window image(s)"),
      literal("25-settings-history: 1 window image(s)"),
      literal("26-settings-about: 1 window image(s)"),
      // Eleven frames, 180 px apart, each 500 px high.
      literal("scrolling stitch: 2300 px of 2400 px page (frames up to 2300)"),
      literal("28-scrolling: 2 window image(s)"),
      literal("35-whats-new: 1 window image(s)"),
      literal("34-icons: 1 window image(s)"),
      literal("29-toast: 1 window image(s)"),
      literal("30-countdown: 1 window image(s)"),
  };
  ASSERT_EQ(lines.size(), expected.size() + 3) << bytes.toStdString();
  for (qsizetype i = 0; i < expected.size(); ++i)
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(expected[i])).match(lines[i + 1]).hasMatch())
        << lines[i + 1].toStdString() << " does not match " << expected[i].toStdString();

  // The menu's rows, as many as the report says.
  const QRegularExpressionMatch menu = QRegularExpression(QStringLiteral("^menu: (\\d+) items$")).match(lines[lines.size() - 2]);
  ASSERT_TRUE(menu.hasMatch()) << lines[lines.size() - 2].toStdString();
  const QStringList rows = QString::fromUtf8(contents(folder + QStringLiteral("/menu.txt"))).split(QLatin1Char('\n'));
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
                  {"26-settings-about", {860, 640}}};
  for (const auto& picture : pictures)
    EXPECT_EQ(QImage(folder + QLatin1Char('/') + QLatin1String(picture.file) + QStringLiteral(".png")).size(),
              picture.size)
        << picture.file;
  // The steady pictures against their goldens; PICTAVO_REWRITE_SNAPSHOTS=1 makes these
  // pictures the goldens instead, after an intended change.
  const bool rewrite = !qEnvironmentVariableIsEmpty("PICTAVO_REWRITE_SNAPSHOTS");
  for (const char* name : {"01-onboarding-welcome", "35-whats-new", "34-icons", "28-scrolling-1"}) {
    const QString file = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (rewrite) {
      const QString golden = test::fixturesDir() + QStringLiteral("/snapshots/") + QLatin1String(name) + QStringLiteral(".png");
      QFile::remove(golden);
      EXPECT_TRUE(QFile::copy(file, golden)) << golden.toStdString();
    } else {
      EXPECT_TRUE(test::matchesReferencePicture(QImage(file), QLatin1String(name), {24, 0.002}, QStringLiteral("snapshots")));
    }
  }
  // Every counted window has its picture, and there is no other.
  const QStringList written = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  EXPECT_EQ(written,
            (QStringList{"01-onboarding-welcome.png", "02-onboarding-permission.png", "03-onboarding-shortcuts.png",
                         "04-select-area.png", "05-select-window.png", "06-magnifier.png", "07-all-in-one.png",
                         "08-record-choose.png", "09-quick-access-1.png", "09-quick-access-2.png",
                         "09-quick-access-3.png", "10-quick-access-hover.png", "16-pinned.png",
                         "19-settings-general.png", "20-settings-saving.png", "20b-settings-saving-scrolled.png",
                         "21-settings-thumbnails.png",
                         "22-settings-capture.png", "23-settings-recording.png", "24-settings-shortcuts.png",
                         "25-settings-history.png", "26-settings-about.png", "28-scrolling-1.png",
                         "28-scrolling-2.png", "29-toast.png", "30-countdown.png", "34-icons.png",
                         "35-whats-new.png"}));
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
