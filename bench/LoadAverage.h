#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QList>

#include <vector>

// The machine's load averages over 1, 5 and 15 minutes, printed beside a benchmark's
// figures: on a shared machine the ratios of runs made in turns hold, the times do not.
namespace bench {

inline std::vector<double> loadAverages() {
  QFile file(QStringLiteral("/proc/loadavg"));
  std::vector<double> load;
  if (!file.open(QIODevice::ReadOnly)) return load;
  const QList<QByteArray> fields = file.readAll().split(' ');
  for (int i = 0; i < 3 && i < fields.size(); ++i) load.push_back(fields[i].toDouble());
  return load;
}

inline void countLoad(benchmark::State& state) {
  const std::vector<double> load = loadAverages();
  if (load.size() != 3) return;
  state.counters["load1"] = load[0];
  state.counters["load5"] = load[1];
  state.counters["load15"] = load[2];
}

}  // namespace bench
