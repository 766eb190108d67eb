// The main of every benchmark: an offscreen QGuiApplication, so image and font code runs;
// a QApplication for the benchmarks of widgets.
#ifdef PICTAVO_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QGuiApplication>
using BenchApplication = QGuiApplication;
#endif
#include "Platform/HeapPolicy.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  // The allocator as the application sets it: what a benchmark times depends on it.
  tovi::HeapPolicy::apply();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  BenchApplication app(argc, argv);
  ::benchmark::Initialize(&argc, argv);
  if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
