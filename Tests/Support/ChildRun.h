#pragma once

#include <QStringList>

class QProcess;

// Runs the current test again in a child process of this test executable, for tests that
// need an application object made differently (another screen layout, another scale). The
// shared test main makes one application object before any test runs, so a test cannot
// change its own screens; it hands itself to a child started with other arguments or
// environment and passes when the child passes.
//
//   TEST(Suite, Name) {
//     if (!test::inChild()) return test::runInChild({"-platform", "..."}, {});
//     ... the checks, made in the child ...
//   }
namespace tovi::test {

// True in a process started by runInChild or startInChild.
bool inChild();
// Starts this executable filtered to the current test, with `arguments` added (the
// application object reads "-platform" and the like) and `environment` entries
// ("NAME=value") added; fails the current test, with the child's output, unless it passes.
void runInChild(const QStringList& arguments, const QStringList& environment);
// Starts the same child in `child` and returns at once, for tests that end it themselves
// (a kill in the middle of a write).
void startInChild(QProcess& child, const QStringList& arguments, const QStringList& environment);

// The "-platform" value for Qt's offscreen platform with the screens of the fixture
// screens/<name>.json.
QString offscreenScreens(const QString& name);

}  // namespace tovi::test
