// How many recognised lines a second the sensitive-data detector gets through, over 5,000
// lines of logs, mail headers and code of which 200 hold a sensitive item.
#include "ToviKit/Text/PhoneNumberFinder.h"
#include "ToviKit/Text/SensitiveDetector.h"

#include <benchmark/benchmark.h>
#include <QStringList>

#include <random>

using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 5000;
constexpr int kSensitiveEvery = 25;  // 200 of the 5,000 lines

QStringList generatedLines() {
  std::mt19937 random(20261212);
  const auto pick = [&](const QStringList& from) { return from[int(random() % from.size())]; };
  const auto number = [&](int below) { return QString::number(random() % below); };
  const auto fillIn = [](const QString& pattern, const QString& a, const QString& b) {
    return pattern.contains(u"%1"_s) ? pattern.arg(a, b) : pattern;
  };
  const QStringList levels{u"INFO"_s, u"DEBUG"_s, u"WARN"_s, u"ERROR"_s};
  const QStringList workers{u"http-worker-3"_s, u"scheduler"_s, u"db-pool-1"_s, u"cache"_s};
  const QStringList events{u"request GET /api/v2/projects/%1/items completed in %2 ms"_s,
                           u"retrying upload of chunk %1 after timeout (%2 ms)"_s,
                           u"cache miss for key thumbnail:%1:%2"_s,
                           u"flushed %1 rows to table capture_history in %2 ms"_s};
  const QStringList headers{
      u"Subject: Re: quarterly numbers for review"_s, u"Date: Tue, 8 Dec 2026 09:%1:%2 +0100"_s,
      u"Message-ID: <%1.%2.JavaMail.build@mx>"_s, u"Content-Type: text/plain; charset=\"UTF-8\""_s,
      u"X-Priority: 3 (Normal) build %1 rev %2"_s};
  const QStringList code{u"    for (int i = 0; i < count; ++i) total += values[i] * %1;"_s,
                         u"    const auto frame = QRect(%1, %2, width, height).normalized();"_s,
                         u"    if (!store.write(item, offset + %1)) return Error::io;  // chunk %2"_s,
                         u"  // Keep the last %1 entries; older ones are pruned after %2 days."_s,
                         u"def resize(image, width=%1, height=%2): return image.scaled(width, height)"_s};
  const QStringList sensitive{u"From: Jane Doe <jane.doe@example.com>"_s,
                              u"Call me on (415) 555-0132 after three"_s,
                              u"Card 4111 1111 1111 1111 12/25 on file"_s,
                              u"IBAN DE89 3704 0044 0532 0130 00 BIC COBADEFFXXX"_s,
                              u"db.password: Tr0ub4dor&3xyz"_s,
                              u"export TOKEN ghp_a1B2c3D4e5F6g7H8i9J0k1L2m3N4o5P6q7R8"_s,
                              u"connect to 172.16.0.20 port 5432 failed"_s,
                              u"Support line +44 (20) 7946-0958 (weekdays)"_s};

  QStringList lines;
  for (int i = 0; i < kLines; ++i) {
    if (i % kSensitiveEvery == kSensitiveEvery - 1) {
      lines.append(sensitive[(i / kSensitiveEvery) % sensitive.size()]);
      continue;
    }
    switch (i % 3) {
      case 0:
        lines.append(u"2026-12-08 10:%1:%2.%3 %4 [%5] "_s.arg(number(60), number(60), number(1000),
                                                              pick(levels), pick(workers)) +
                     pick(events).arg(number(5000), number(900)));
        break;
      case 1:
        // Some headers have nothing to fill in.
        lines.append(fillIn(pick(headers), number(60), number(60)));
        break;
      default:
        lines.append(pick(code).arg(number(640), number(480)));
        break;
    }
  }
  return lines;
}

void BM_DetectLines(benchmark::State& state) {
  const QStringList lines = generatedLines();
  const tovi::PhoneNumberFinder phones(u"US"_s);
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const QString& line : lines) found += tovi::SensitiveDetector::matches(line, phones).size();
  }
  state.counters["lines/s"] =
      benchmark::Counter(double(lines.size()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["items"] = double(found);
}
BENCHMARK(BM_DetectLines)->Unit(benchmark::kMillisecond);

}  // namespace
