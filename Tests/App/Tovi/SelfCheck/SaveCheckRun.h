#pragma once

#include "Platform/DefaultsStore.h"
#include "Support/PictavoProcess.h"
#include "Support/X11Helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The built application's "--check-save" as a new user runs it: a home of its own
// (settings, data, temporary files), the folder and report as arguments, run to its end.
namespace tovi::test {

class SaveCheckRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    for (const QString& folder : {runtimeFolder(), home_.filePath(QStringLiteral("tmp"))}) {
      ASSERT_TRUE(QDir().mkpath(folder));
      QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }

  QString path(const QString& name) const { return home_.filePath(name); }
  QString runtimeFolder() const { return path(QStringLiteral("runtime")); }
  QString configFolder() const { return path(QStringLiteral(".config")); }
  QString suiteFolder() const { return configFolder() + QStringLiteral("/org.pictavo.Pictavo"); }
  QString report() const { return path(QStringLiteral("report.txt")); }

  // Started in the home, where a relative folder lies.
  void start(QProcess& process, const QString& folder) const {
    process.setWorkingDirectory(home_.path());
    startPictavo(process, configFolder(), runtimeFolder(),
                 {QStringLiteral("--check-save"), folder, report()},
                 {QStringLiteral("HOME=") + home_.path(),
                  QStringLiteral("XDG_DATA_HOME=") + path(QStringLiteral(".local/share")),
                  QStringLiteral("XDG_CACHE_HOME=") + path(QStringLiteral(".cache")),
                  QStringLiteral("TMPDIR=") + path(QStringLiteral("tmp"))});
  }

  // One launch to its end, which must be a normal quit.
  void launch(const QString& folder) const {
    QProcess process;
    start(process, folder);
    ASSERT_TRUE(process.waitForFinished(eventBound)) << "the check did not end";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }

  QByteArray reportBytes() const {
    QFile file(report());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The report's lines, each ended by a line feed.
  QStringList reportLines() const {
    QStringList lines = QString::fromUtf8(reportBytes()).split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  bool scratchSuiteExists() const {
    return QFile::exists(suiteFolder() + QStringLiteral("/org.pictavo.Pictavo.savecheck.plist"));
  }

  // The seconds and the written listing of a "files after smart naming" line.
  static QRegularExpressionMatch namingLine(const QString& line) {
    static const QRegularExpression form(QStringLiteral(R"re(^files after smart naming \((\d+\.\d) s\): (\[.*\])$)re"));
    return form.match(line);
  }

  // The user's own settings, to prove they are left alone.
  QByteArray prepareUserSettings() const {
    qputenv(DefaultsStore::directoryVariable, QFile::encodeName(suiteFolder()));
    const std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
    qunsetenv(DefaultsStore::directoryVariable);
    store->set(QStringLiteral("saveFolder"), path(QStringLiteral("mine")));
    store->set(QStringLiteral("afterCopy"), true);
    store->set(QStringLiteral("smartNames"), false);
    QFile file(store->filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QByteArray userSettings() const {
    QFile file(suiteFolder() + QStringLiteral("/org.pictavo.Pictavo.plist"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Two launches into the new folder "shots" of the home, given as `given`: the folder
  // reported as the file system names it, the six lines of a saved capture, its file in
  // the folder, the scratch suite gone, the user's settings as they were and nothing in
  // the user's history; then a third launch starts over.
  void expectACompleteCheck(const QString& given) {
    const QString folder = path(QStringLiteral("shots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray mine = prepareUserSettings();
    ASSERT_FALSE(mine.isEmpty());
    launch(given);
    EXPECT_EQ(reportLines(), QStringList{QStringLiteral("run 1: folder chosen ") + folder});
    EXPECT_TRUE(scratchSuiteExists());
    launch(given);

    EXPECT_TRUE(reportBytes().endsWith('\n'));
    const QStringList lines = reportLines();
    ASSERT_EQ(lines.size(), 6) << reportBytes().toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("run 1: folder chosen ") + folder);
    EXPECT_EQ(lines[1], QStringLiteral("run 2: folder after relaunch ") + folder + QStringLiteral(" — same: true"));
    // The title may come within the check's first look, so the file may already carry it.
    const QRegularExpression right(
        QStringLiteral(R"re(^files right after the capture: \["((Pictavo|Rental Agreement) .+ at .+@2x\.png)"\]$)re"));
    const QRegularExpressionMatch saved = right.match(lines[2]);
    ASSERT_TRUE(saved.hasMatch()) << lines[2].toStdString();
    // Smart naming has a title or it has not: a new name, or the full wait and the same.
    const QRegularExpressionMatch named = namingLine(lines[3]);
    ASSERT_TRUE(named.hasMatch()) << lines[3].toStdString();
    const QStringList inFolder = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(inFolder.size(), 1) << inFolder.join(QLatin1Char('|')).toStdString();
    if (named.captured(2) == QStringLiteral("[\"") + saved.captured(1) + QStringLiteral("\"]")) {
      EXPECT_GE(named.captured(1).toDouble(), 25.0);
      EXPECT_EQ(inFolder[0], saved.captured(1));
    } else {
      EXPECT_EQ(named.captured(2), QStringLiteral("[\"") + inFolder[0] + QStringLiteral("\"]"));
    }
    // The test picture's heading names the file.
    EXPECT_TRUE(inFolder[0].startsWith(QStringLiteral("Rental Agreement "))) << inFolder[0].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("saved: ") + inFolder[0]);
    EXPECT_EQ(lines[5], QStringLiteral("after a drag, the saved file stays: true"));
    EXPECT_FALSE(scratchSuiteExists());
    EXPECT_EQ(userSettings(), mine);
    expectNoHistoryKept();

    launch(given);
    EXPECT_EQ(reportLines().size(), 7);
    EXPECT_EQ(reportLines().last(), QStringLiteral("run 1: folder chosen ") + folder);
  }

  // Neither the user's history nor the check's own is left: the check's capture was
  // filed in a history that went with it.
  void expectNoHistoryKept() const {
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".local/share/Pictavo/History"))));
    const QStringList left = QDir(path(QStringLiteral("tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.filter(QStringLiteral("history")).isEmpty()) << left.join(QLatin1Char('|')).toStdString();
  }

 private:
  QTemporaryDir home_;
};

}  // namespace tovi::test
