// The built application on the shared X server, with its configuration and runtime
// folders in a temporary folder: a fresh start shows onboarding and keeps running with
// no tray; a second launch exits at once and the first one reopens; an update shows
// what's new once.
#include "Platform/DefaultsStore.h"
#include "Support/PictavoProcess.h"
#include "Support/X11Helpers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// The ids of the windows whose title is `title`.
QStringList windowsTitled(const QString& title) {
  // xdotool takes a POSIX extended expression, where "\'" is no plain quote: escape only
  // what is special there.
  QString pattern = QStringLiteral("^");
  for (const QChar c : title) {
    if (QStringLiteral(".[]{}()\\*+?|^$").contains(c)) pattern += QLatin1Char('\\');
    pattern += c;
  }
  pattern += QLatin1Char('$');
  QProcess search;
  search.start(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), pattern});
  search.waitForFinished();
  return QString::fromLatin1(search.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Runs xdotool with `arguments`; its standard output.
QString xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  tool.waitForFinished();
  return QString::fromLatin1(tool.readAllStandardOutput());
}

class Pictavo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QDir().mkpath(runtimeFolder()));
    QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    for (const auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
      }
    }
  }

  QString runtimeFolder() const { return home_.filePath(QStringLiteral("runtime")); }
  QString configFolder() const { return home_.filePath(QStringLiteral("config")); }
  // The application's standard suite, for this process to prepare or read.
  std::shared_ptr<DefaultsStore> standardSuite() const {
    qputenv(DefaultsStore::directoryVariable,
            QFile::encodeName(configFolder() + QStringLiteral("/org.pictavo.Pictavo")));
    std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
    qunsetenv(DefaultsStore::directoryVariable);
    return store;
  }

  QProcess& start(const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    test::startPictavo(*process, configFolder(), runtimeFolder(), arguments);
    EXPECT_TRUE(process->waitForStarted());
    processes_.push_back(std::move(process));
    return *processes_.back();
  }

 private:
  QTemporaryDir home_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(Pictavo, AFreshStartShowsOnboardingAndASecondLaunchLeavesAtOnce) {
  QProcess& first = start({});
  ASSERT_TRUE(
      test::waitUntil([] { return windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 1; }, 30000));
  EXPECT_EQ(first.state(), QProcess::Running) << "no tray on this server, and running all the same";
  // The window may be on the screen before the launch's last steps ran.
  const std::shared_ptr<DefaultsStore> store = standardSuite();
  EXPECT_TRUE(test::waitUntil([&] { return store->value(QStringLiteral("lastSeenVersion")).has_value(); }));
  EXPECT_EQ(store->get<QString>(QStringLiteral("lastSeenVersion")), QStringLiteral("1.0"));
  EXPECT_EQ(store->get<bool>(QStringLiteral("migrated103")), true);
  EXPECT_EQ(store->get<bool>(QStringLiteral("afterSave")), true);

  QProcess& second = start({});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // Onboarding is on the screen: the reopen opens nothing more, and nothing twice.
  test::waitUntil([] { return false; }, 500);
  EXPECT_EQ(windowsTitled(QStringLiteral("Welcome to Pictavo")).size(), 1);
  EXPECT_TRUE(windowsTitled(QStringLiteral("Pictavo History")).isEmpty());
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Pictavo, ALoginLaunchOpensNothingUntilReopened) {
  const std::shared_ptr<DefaultsStore> store = standardSuite();
  ASSERT_TRUE(store->set(QStringLiteral("onboardingDone"), true));
  ASSERT_TRUE(store->set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0")));

  QProcess& first = start({QStringLiteral("--launched-at-login")});
  // Running once it holds the instance socket.
  ASSERT_TRUE(test::waitUntil(
      [&] { return QFile::exists(runtimeFolder() + QStringLiteral("/org.pictavo.Pictavo.instance")); },
      30000));
  test::waitUntil([] { return false; }, 500);
  EXPECT_TRUE(windowsTitled(QStringLiteral("Pictavo History")).isEmpty());

  QProcess& second = start({});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(
      test::waitUntil([] { return windowsTitled(QStringLiteral("Pictavo History")).size() == 1; }, 10000));
  EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(Pictavo, AnUpdateShowsWhatsNewOnceAndReturnClosesIt) {
  const std::shared_ptr<DefaultsStore> store = standardSuite();
  ASSERT_TRUE(store->set(QStringLiteral("onboardingDone"), true));
  ASSERT_TRUE(store->set(QStringLiteral("lastSeenVersion"), QStringLiteral("0.9")));
  const QString title = QStringLiteral("What's New in Pictavo");

  QProcess& first = start({});
  ASSERT_TRUE(test::waitUntil([&] { return windowsTitled(title).size() == 1; }, 30000));
  const QString window = windowsTitled(title).first();
  EXPECT_TRUE(
      xdotool({QStringLiteral("getwindowgeometry"), window}).contains(QStringLiteral("Geometry: 560x680")))
      << xdotool({QStringLiteral("getwindowgeometry"), window}).toStdString();
  EXPECT_TRUE(windowsTitled(QStringLiteral("Pictavo History")).isEmpty())
      << "what's new stands in for the history";
  EXPECT_EQ(store->get<QString>(QStringLiteral("lastSeenVersion")), QStringLiteral("1.0"));

  // Return presses "Got it", the default button.
  xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  EXPECT_TRUE(test::waitUntil([&] { return windowsTitled(title).isEmpty(); }, 10000));
  first.kill();
  first.waitForFinished();

  // The next launch of the same version opens the history instead.
  QProcess& second = start({});
  ASSERT_TRUE(
      test::waitUntil([] { return windowsTitled(QStringLiteral("Pictavo History")).size() == 1; }, 30000));
  EXPECT_TRUE(windowsTitled(title).isEmpty());
  EXPECT_EQ(second.state(), QProcess::Running);
}

}  // namespace
}  // namespace tovi
