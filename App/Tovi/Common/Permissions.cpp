#include "Tovi/Common/Permissions.h"

#include "Platform/Recording/PulseAudioCapture.h"
#include "Platform/X11.h"
#include "Tovi/Common/Quit.h"
#include "ToviKit/Async/Background.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QStandardPaths>

#include <qcoro/qcorofuture.h>

#include <xcb/xtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tovi::Permissions {

namespace {

struct Command {
  QString program;
  QStringList arguments;
};

Launcher& standIn() {
  static Launcher launcher;
  return launcher;
}

bool launch(const QString& program, const QStringList& arguments) {
  if (standIn()) return standIn()(program, arguments);
  return QProcess::startDetached(program, arguments);
}

// The first command whose program is installed, with the program's path; none when none is.
std::optional<Command> firstInstalled(const std::vector<Command>& commands) {
  for (const Command& command : commands) {
    const QString path = QStandardPaths::findExecutable(command.program);
    if (!path.isEmpty()) return Command{path, command.arguments};
  }
  return std::nullopt;
}

// Starts the first command whose program is installed.
void openFirst(const std::vector<Command>& commands) {
  if (const std::optional<Command> command = firstInstalled(commands))
    launch(command->program, command->arguments);
}

// The settings programs of a pane, best first; none for screen capture and accessibility,
// which nothing can withhold here.
std::vector<Command> settingsPrograms(Pane pane) {
  if (pane != Pane::microphone) return {};
  return {{QStringLiteral("gnome-control-center"), {QStringLiteral("sound")}},
          {QStringLiteral("pavucontrol"), {QStringLiteral("--tab=4")}}};
}

}  // namespace

bool granted(Pane pane) {
  xcb_connection_t* c = X11::applicationConnection();
  switch (pane) {
    case Pane::screenCapture:
      return c != nullptr;
    case Pane::accessibility: {
      const xcb_query_extension_reply_t* xtest = c ? xcb_get_extension_data(c, &xcb_test_id) : nullptr;
      return xtest && xtest->present;
    }
    case Pane::microphone:
      return true;
  }
  return false;
}

bool hasSettings(Pane pane) { return firstInstalled(settingsPrograms(pane)).has_value(); }

void open(Pane pane) { openFirst(settingsPrograms(pane)); }

void openKeyboardShortcuts() {
  openFirst({{QStringLiteral("gnome-control-center"), {QStringLiteral("keyboard")}},
             {QStringLiteral("systemsettings"), {QStringLiteral("kcm_keys")}},
             {QStringLiteral("xfce4-keyboard-settings"), {}}});
}

QCoro::Task<bool> requestMicrophone() {
  // Asking the sound server takes a moment: off the GUI thread. The future is made before
  // the await, as a temporary inside a co_await expression is destroyed twice by this
  // compiler.
  const QFuture<bool> asked =
      Background::run(Background::Pool::shared, [] { return PulseAudioCapture::hasSource(); });
  const bool exists = co_await asked;
  co_return exists;
}

void relaunch() {
  // The path travels as the shell's $0, never inside the command text.
  const QString path = QCoreApplication::applicationFilePath();
  if (!launch(QStringLiteral("/bin/sh"),
              {QStringLiteral("-c"), QStringLiteral("sleep 0.7; exec \"$0\""), path})) {
    qWarning().noquote() << "Pictavo relaunch failed: cannot start /bin/sh to reopen" << path;
    return;
  }
  Quit::request();
}

Launcher setLauncher(Launcher launcher) { return std::exchange(standIn(), std::move(launcher)); }

}  // namespace tovi::Permissions
