#pragma once

#include <QString>

// The environment every test process runs in: a private home and runtime folder,
// UTC, the C.UTF-8 locale, a pinned font set and an offscreen (or a shared Xvfb's)
// display. Prepared before the application object exists.
namespace tovi::test {

// Sets the process environment; returns false with a message when it cannot.
bool prepareEnvironment(bool x11, QString* error);
// Removes the private folders made by prepareEnvironment.
void cleanUpEnvironment();

// The private folder that stands in for $HOME in this test process.
QString homeDir();
// The source tree, for tests that read the program's own sources.
QString sourceDir();
// Tests/fixtures in the source tree.
QString fixturesDir();

}  // namespace tovi::test
