#include "Support/ChildRun.h"

#include "Support/ChildProcess.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace tovi::test {

namespace {
constexpr char marker[] = "PICTAVO_TEST_CHILD";
}

bool inChild() { return qEnvironmentVariableIsSet(marker); }

void startInChild(QProcess& child, const QStringList& arguments, const QStringList& environment) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(marker), QStringLiteral("1"));
  for (const QString& entry : environment)
    env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
  child.setProcessEnvironment(env);
  endWithTheTest(child);
  const QString filter =
      QStringLiteral("--gtest_filter=%1.%2")
          .arg(QString::fromUtf8(info->test_suite_name()), QString::fromUtf8(info->name()));
  child.start(QCoreApplication::applicationFilePath(), QStringList{filter} + arguments);
}

void runInChild(const QStringList& arguments, const QStringList& environment) {
  QProcess child;
  child.setProcessChannelMode(QProcess::MergedChannels);
  startInChild(child, arguments, environment);
  // The child runs a whole test whose waits are bounded each: under load that may take
  // minutes, and only a hang runs on to just short of ctest's limit.
  const bool finished = child.waitForFinished(500000);
  const QString output = QString::fromLocal8Bit(child.readAll());
  ASSERT_TRUE(finished) << output.toStdString();
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  // A filter that matched nothing would pass silently.
  EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

QString offscreenScreens(const QString& name) {
  return QStringLiteral("offscreen:configfile=") + fixturesDir() + QStringLiteral("/screens/") + name +
         QStringLiteral(".json");
}

}  // namespace tovi::test
