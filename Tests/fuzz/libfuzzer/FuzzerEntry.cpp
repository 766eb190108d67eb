// The libFuzzer entry of one harness, chosen when it is built (PICTAVO_FUZZ_ENTRY names
// the harness's function), so that each fuzzer links only its own reader.
#include "Harnesses.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdio>

// As in the tests (see Tests/Support/TestMain.cpp): the leak checker would crash on a
// guess at a thread-local block's bounds.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The readers log what they refuse: at thousands of inputs a second that would bury
  // the findings. A fatal message still ends the run.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) return;
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::abort();
  });
  static QGuiApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovi::fuzz::PICTAVO_FUZZ_ENTRY(QByteArrayView(data, qsizetype(size)));
  return 0;
}
