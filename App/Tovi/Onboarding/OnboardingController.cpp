#include "Tovi/Onboarding/OnboardingController.h"

#include "Tovi/Common/WindowRegistry.h"
#include "Tovi/Onboarding/OnboardingView.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace tovi::OnboardingController {

namespace {

struct Open {
  QPointer<QDialog> window;
  QPointer<OnboardingModel> model;
};

Open& open() {
  static Open state;
  return state;
}

}  // namespace

std::optional<Step> step(int raw) {
  switch (raw) {
    case int(Step::welcome): return Step::welcome;
    case int(Step::permission): return Step::permission;
    case int(Step::shortcuts): return Step::shortcuts;
    default: return std::nullopt;
  }
}

void show(Step startAt, OnboardingSettings& settings, OnboardingModel::Desktop& desktop) {
  Open& state = open();
  if (state.window && state.model) {
    state.model->setStep(startAt);
    WindowRegistry::present(state.window);
    return;
  }
  // A dialog, so the primary button is the default one that Return presses.
  auto* window = new QDialog;
  auto* model = new OnboardingModel(startAt, settings, desktop, window);
  // Every way of closing a dialog ends in finished: forget both there, and stop the poll.
  QObject::connect(window, &QDialog::finished, window, [window, model] {
    model->stopPolling();
    open() = {};
    window->deleteLater();
  });
  QObject::connect(model, &OnboardingModel::finished, window, &QDialog::accept);
  // Window managers draw a title bar: it names the application's welcome on every page.
  window->setWindowTitle(QCoreApplication::translate("Onboarding", "Welcome to Pictavo"));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new OnboardingView(*model, window));
  window->setFixedSize(windowSize);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    window->move(screen->availableGeometry().center() - window->rect().center());
  }
  state = {window, model};
  WindowRegistry::present(window);
}

QDialog* window() { return open().window; }
OnboardingModel* model() { return open().model; }

}  // namespace tovi::OnboardingController
