/*
 * Keeps a single plain window per title: asking for a title again presents the window already open
 * under it, and a closed one is built anew. The onboarding call picks a title from the step and
 * goes the same way.
 */
#include "Tovi/StandInWindows.h"

#include "Tovi/Common/WindowRegistry.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMap>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

namespace tovi::StandInWindows {

QWidget* show(const QString& title) {
  // Entries stay in the map for good. Closing deletes the window, which empties its QPointer, so
  // the next call with that title finds null and builds again.
  static QMap<QString, QPointer<QWidget>> open;
  QPointer<QWidget>& window = open[title];
  if (!window) {
    window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(new QLabel(title, window), 0, Qt::AlignCenter);
    window->resize(480, 320);
  }
  WindowRegistry::present(window);
  return window;
}

QWidget* showOnboarding(OnboardingStep step) {
  return show(step == OnboardingStep::welcome
                  ? QCoreApplication::translate("Onboarding", "Welcome to Pictavo")
                  : QCoreApplication::translate("Onboarding", "Pictavo needs to record the screen"));
}

}  // namespace tovi::StandInWindows
