// The main of every test executable: a pinned environment, then one application object
// for the whole process (QApplication for application tests, QGuiApplication for
// library tests), offscreen or on the shared Xvfb for the X11 tests.
#include "Support/TestEnvironment.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#ifdef PICTAVO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include <cstdio>
#include <cstring>
#include <memory>

// Read by the sanitizer runtimes before main; environment variables still override.
// intercept_tls_get_addr=0: the leak checker guesses where a library's thread-local block
// starts from a header this glibc does not write, and crashes at exit reading its guess
// when the block lies 16 bytes into a page. The blocks are heap memory it scans anyway.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0";
}
extern "C" const char* __lsan_default_options() {
  return "suppressions=" PICTAVO_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {

// Each X11 test starts with the pointer's buttons up, whatever the test before it left.
class ButtonsUpAtStart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { tovi::test::releaseHeldButtons(); }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const bool listing = ::testing::GTEST_FLAG(list_tests);
  const bool x11 = qEnvironmentVariableIsSet("PICTAVO_TEST_X11");

  QString error;
  if (!tovi::test::prepareEnvironment(x11 && !listing, &error)) {
    std::fprintf(stderr, "test environment: %s\n", qPrintable(error));
    return 1;
  }
  int result = 0;
  {
    std::unique_ptr<TestApplication> app;
    if (!listing) app = std::make_unique<TestApplication>(argc, argv);
    if (x11 && !listing) ::testing::UnitTest::GetInstance()->listeners().Append(new ButtonsUpAtStart);
    result = RUN_ALL_TESTS();
  }
  tovi::test::cleanUpEnvironment();
  return result;
}
