// The editor model under a busy document: 300 marks, 50 of them pen strokes of 1,000
// points. One live edit as a drag makes it on every pointer event (the arrow moved, the
// document stored and written through to the capture item), and the finishLiveChange that
// ends the drag, next to one plain copy of that document (the floor: the write-through
// alone copies the document once).
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorSettings.h"
#include "Tovi/PreferenceViews.h"

#include "BusyDocument.h"
#include "QuietNotifier.h"
#include "RetinaCapture.h"
#include "ScratchSuite.h"

#include <benchmark/benchmark.h>
#include <QDateTime>
#include <QTemporaryDir>

#include <memory>

namespace {

using tovi::Annotation;
using tovi::EditorDocument;

// A Retina capture carrying the busy document, and the settings an editor reads.
struct Session {
  Session() {
    item->document = bench::busyDocument();
    arrow = item->document.annotations.front();
  }

  QTemporaryDir folder;
  tovi::Preferences preferences{bench::scratchSuite(folder)};
  std::unique_ptr<tovi::EditorSettings> settings = tovi::PreferenceViews::editor(preferences);
  bench::QuietNotifier notifier;
  std::shared_ptr<tovi::CaptureItem> item = std::make_shared<tovi::CaptureItem>(
      tovi::CaptureKind::area, bench::retinaCapture(), 2, std::nullopt, QDateTime::currentDateTime());
  Annotation arrow;
};

// One pointer event of a drag: the document with the arrow moved, stored live.
void moveArrow(tovi::EditorModel& model, const Annotation& arrow, int step) {
  EditorDocument next = model.document();
  next.replace(arrow.offset({double(step % 100), 0}));
  model.liveEdit(std::move(next));
}

void BM_CopyDocument(benchmark::State& state) { bench::copyDocument(state); }
BENCHMARK(BM_CopyDocument)->Unit(benchmark::kMicrosecond);

void BM_LiveEdit(benchmark::State& state) {
  Session session;
  tovi::EditorModel model(session.item, *session.settings, session.notifier);
  model.beginLiveChange();
  int step = 0;
  for (auto _ : state) moveArrow(model, session.arrow, ++step);
}
BENCHMARK(BM_LiveEdit)->Unit(benchmark::kMicrosecond);

void BM_FinishLiveChange(benchmark::State& state) {
  Session session;
  tovi::EditorModel model(session.item, *session.settings, session.notifier);
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    model.beginLiveChange();
    moveArrow(model, session.arrow, ++step);
    state.ResumeTiming();
    model.finishLiveChange();
  }
}
BENCHMARK(BM_FinishLiveChange)->Unit(benchmark::kMicrosecond);

}  // namespace
