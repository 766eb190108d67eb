/*
 * Keeps at most one history window and its model in a single static pair of guarded pointers. The
 * first show builds both, places and presents the window, then loads the rows; later shows reuse
 * the pair while both are alive. Closing stores the frame and empties the pair, so the next show
 * builds afresh.
 */
#include "Tovi/History/HistoryWindowController.h"

#include "Platform/DefaultsStore.h"
#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/History/HistoryView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace tovi::HistoryWindowController {

namespace {

struct Open {
  // A QPointer turns null when its object is destroyed, so a window deleted without onClose
  // running is not taken for an open one.
  QPointer<HistoryView> window;
  QPointer<HistoryModel> model;
};

Open& open() {
  static Open state;
  return state;
}

}  // namespace

void show(const QString& query, const Services& services, CaptureActions& actions,
          RecordingResults& recordings, Notifier& notifier) {
  Open& state = open();
  if (state.window && state.model) {
    if (!query.isEmpty()) state.model->setQuery(query);
    WindowRegistry::present(state.window);
    return;
  }
  auto* model = new HistoryModel(services.history, services.model, actions, recordings, notifier);
  model->setQuery(query);
  auto* window = new HistoryView(*model);
  // The model goes with its window, its kept thumbnails and any reload in flight too.
  model->setParent(window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QCoreApplication::translate("HistoryWindow", "History"));
  window->setMinimumSize(minimumSize);
  window->resize(contentSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
  // A frame kept by an earlier window wins over the centred one.
  DefaultsStore* const defaults = services.defaults;
  if (const std::optional<QByteArray> frame = defaults->get<QByteArray>(frameKey)) window->restoreGeometry(*frame);
  // The pointer to the defaults is copied, so that store must outlive the window; the Services
  // struct need not.
  window->onClose = [window, defaults] {
    defaults->set(frameKey, window->saveGeometry());
    // WA_DeleteOnClose deletes the window later, so a show() before that must find the pair empty
    // and not present the closing window.
    open() = {};
  };
  state = {window, model};
  WindowRegistry::present(window);
  model->reload();
}

HistoryView* window() { return open().window; }
HistoryModel* model() { return open().model; }

}  // namespace tovi::HistoryWindowController
