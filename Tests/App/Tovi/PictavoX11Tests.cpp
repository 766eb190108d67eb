// The built application on the shared X server, with its configuration and runtime
// folders in a temporary folder: a fresh start shows onboarding and keeps running with
// no tray, holding the keys the README lists; a second launch exits at once and the first
// one reopens, in front of other programs' windows, or says it fails when the first one is
// stopped; the Quit command of its tray menu ends it with a capture on the clipboard; an
// update shows what's new once; at rest it has loaded none of the large libraries its
// features load on first use.
#include "Platform/ActiveWindow.h"
#include "Platform/DefaultsStore.h"
#include "Platform/WindowList.h"
#include "Platform/X11.h"
#include "Platform/X11Hotkeys.h"
#include "Support/PictavoProcess.h"
#include "Support/RawWindows.h"
#include "Support/TestEnvironment.h"
#include "Support/X11Helpers.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Model/RawValue.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <map>
#include <memory>

namespace tovi {
namespace {

// A key combination as the README writes it, in the desktops' order: "Ctrl+Alt+Shift+Super+4".
QString keysText(const KeyCombo& combo) {
  QStringList parts;
  const std::pair<std::uint32_t, const char*> modifiers[] = {{KeyCombo::command, "Ctrl"},
                                                             {KeyCombo::option, "Alt"},
                                                             {KeyCombo::shift, "Shift"},
                                                             {KeyCombo::control, "Super"}};
  for (const auto& [bit, name] : modifiers)
    if (combo.modifiers & bit) parts << QString::fromLatin1(name);
  return (parts << KeyCombo::keyName(combo.keyCode)).join(QLatin1Char('+'));
}

// The README's table of keys: command -> keys, from its rows "| keys | command | ... |".
std::map<QString, QString> readmeKeys() {
  QFile readme(test::sourceDir() + QStringLiteral("/README.md"));
  EXPECT_TRUE(readme.open(QIODevice::ReadOnly));
  const QRegularExpression row(QStringLiteral(R"(^\| ((?:(?:Super|Ctrl|Alt|Shift)\+)+\S+) \| ([^|]+?) \|)"));
  std::map<QString, QString> keys;
  for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
    const QRegularExpressionMatch match = row.match(line);
    if (match.hasMatch()) keys[match.captured(2)] = match.captured(1);
  }
  return keys;
}

// The top-level windows titled `title`, through the window manager's list.
std::uint32_t windowTitled(const QString& title) {
  const QStringList found = test::windowsTitled(title);
  return found.size() == 1 ? found.front().toUInt() : 0;
}

// The owner of a selection ("CLIPBOARD"); none when nobody holds it.
xcb_window_t selectionOwner(xcb_connection_t* c, const char* name) {
  const std::vector<xcb_atom_t> atom = X11::atoms(c, {name});
  const X11::Reply<xcb_get_selection_owner_reply_t> reply(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom.front()), nullptr));
  return reply ? reply->owner : XCB_NONE;
}

// The class part of a window's WM_CLASS.
QString windowClass(xcb_connection_t* c, xcb_window_t window) { return WindowList::className(c, window); }

// The first window below `top` (itself included) whose class is `name`; none without one.
xcb_window_t findByClass(xcb_connection_t* c, xcb_window_t top, const QString& name) {
  if (windowClass(c, top) == name) return top;
  const X11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr));
  if (!tree) return XCB_NONE;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
    if (const xcb_window_t found = findByClass(c, children[i], name)) return found;
  return XCB_NONE;
}

// The pop-ups of Pictavo's on the screen (a menu, a toast, a tooltip): mapped windows of its
// class that no window manager frames.
std::vector<xcb_window_t> shownPopups(xcb_connection_t* c, xcb_window_t root) {
  std::vector<xcb_window_t> shown;
  const X11::Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
  if (!tree) return shown;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    const X11::Reply<xcb_get_window_attributes_reply_t> a(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr));
    if (a && a->override_redirect && a->map_state == XCB_MAP_STATE_VIEWABLE &&
        windowClass(c, children[i]) == u"Pictavo")
      shown.push_back(children[i]);
  }
  return shown;
}

bool popupShows(xcb_connection_t* c, xcb_window_t root) { return !shownPopups(c, root).empty(); }

// The menu among them: the tallest, and taller than a toast or the tray icon's tooltip.
xcb_window_t shownMenu(xcb_connection_t* c, xcb_window_t root) {
  xcb_window_t menu = XCB_NONE;
  int tallest = 100;
  for (const xcb_window_t window : shownPopups(c, root)) {
    const X11::Reply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    if (frame && frame->height > tallest) {
      tallest = frame->height;
      menu = window;
    }
  }
  return menu;
}

class Pictavo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    ASSERT_TRUE(QDir().mkpath(runtimeFolder()));
    QFile::setPermissions(runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    for (const auto& process : processes_) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished();
      }
    }
  }

  QString runtimeFolder() const { return home_.filePath(QStringLiteral("runtime")); }
  QString configFolder() const { return home_.filePath(QStringLiteral("config")); }
  // The application's standard suite, for this process to prepare or read.
  std::shared_ptr<DefaultsStore> standardSuite() const {
    qputenv(DefaultsStore::directoryVariable,
            QFile::encodeName(configFolder() + QStringLiteral("/org.pictavo.Pictavo")));
    std::shared_ptr<DefaultsStore> store = DefaultsStore::standard();
    qunsetenv(DefaultsStore::directoryVariable);
    return store;
  }

  QString instanceSocket() const { return runtimeFolder() + QStringLiteral("/org.pictavo.Pictavo.instance"); }
  // Pictavo launched at login for a user past onboarding and What's New: nothing opens. None
  // unless it came to hold the instance socket.
  QProcess* startAtRest() {
    const std::shared_ptr<DefaultsStore> store = standardSuite();
    if (!store->set(QStringLiteral("onboardingDone"), true) ||
        !store->set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0")))
      return nullptr;
    QProcess& pictavo = start({QStringLiteral("--launched-at-login")});
    if (!test::waitUntil([&] { return QFile::exists(instanceSocket()); })) return nullptr;
    return &pictavo;
  }

  QProcess& start(const QStringList& arguments, const QStringList& environment = {},
                  QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
    auto process = std::make_unique<QProcess>();
    test::startPictavo(*process, configFolder(), runtimeFolder(), arguments, environment, channels);
    EXPECT_TRUE(process->waitForStarted());
    processes_.push_back(std::move(process));
    return *processes_.back();
  }
  // A tray on the server (openbox has none) for as long as the test runs.
  void startTray() {
    auto tray = std::make_unique<QProcess>();
    tray->start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "request"});
    EXPECT_TRUE(tray->waitForStarted());
    processes_.push_back(std::move(tray));
  }

  QTemporaryDir home_;

 private:
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST_F(Pictavo, AFreshStartShowsOnboardingAndASecondLaunchLeavesAtOnce) {
  QProcess& first = start({});
  ASSERT_TRUE(
      test::waitUntil([] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 1; }));
  EXPECT_EQ(first.state(), QProcess::Running) << "no tray on this server, and running all the same";
  // The window may be on the screen before the launch's last steps ran.
  const std::shared_ptr<DefaultsStore> store = standardSuite();
  EXPECT_TRUE(test::waitUntil([&] { return store->value(QStringLiteral("lastSeenVersion")).has_value(); }));
  EXPECT_EQ(store->get<QString>(QStringLiteral("lastSeenVersion")), QStringLiteral("1.0"));
  EXPECT_EQ(store->get<bool>(QStringLiteral("migrated103")), true);
  EXPECT_EQ(store->get<bool>(QStringLiteral("afterSave")), true);

  QProcess& second = start({});
  ASSERT_TRUE(second.waitForFinished(test::eventBound));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  // Onboarding is on the screen: the reopen opens nothing more, and nothing twice. The
  // first took the reopen before the second left; Return then turns onboarding's page, and
  // once the next page shows, whatever the reopen opened before it shows too.
  const QStringList welcome = test::windowsTitled(QStringLiteral("Welcome to Pictavo"));
  ASSERT_EQ(welcome.size(), 1);
  const auto page = [&] {
    return QGuiApplication::primaryScreen()->grabWindow(welcome.front().toULongLong()).toImage();
  };
  const QImage before = page();
  test::xdotool({"windowactivate", "--sync", welcome.front()});
  test::xdotool({"key", "Return"});
  ASSERT_TRUE(test::waitUntil([&] { return page() != before; })) << "onboarding never turned its page";
  EXPECT_EQ(test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size(), 1);
  EXPECT_TRUE(test::windowsTitled(QStringLiteral("History")).isEmpty());
  EXPECT_EQ(first.state(), QProcess::Running);
}

// A mistyped option is named, with where to read the right ones, and the program does not
// start; Qt's own options are taken as Qt takes them.
TEST_F(Pictavo, AnUnknownOptionIsNamedAndNothingStarts) {
  const QString display = qEnvironmentVariable("DISPLAY");
  const struct {
    QStringList arguments;
    QString unknown;
  } cases[] = {
      {{"--no-such-option"}, "--no-such-option"},
      {{"-display", display, "--launched-at-login", "-x", "--no-such-option"}, "-x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    QProcess process;
    test::startPictavo(process, configFolder(), runtimeFolder(), c.arguments, {}, QProcess::SeparateChannels);
    ASSERT_TRUE(process.waitForFinished(test::eventBound));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()),
              QStringLiteral("pictavo: unknown option '%1'\nTry 'pictavo --help' for the options.\n").arg(c.unknown));
    EXPECT_FALSE(standardSuite()->value(QStringLiteral("migrated103")).has_value()) << "the launch never ran";
  }
}

// Without a runtime folder the instance socket goes in a folder of this user's in the
// temporary folder. When another user made that folder first, Pictavo says so (on stderr and
// in a toast) and starts all the same, as a later launch does: none of them goes away
// silently, and nothing of theirs goes in there.
TEST_F(Pictavo, AnInstanceFolderAnotherUserMadeFirstIsSaidAndEveryLaunchStarts) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs to run as root to act as another user";
  const QString temporary = home_.filePath(QStringLiteral("tmp"));
  ASSERT_TRUE(QDir().mkpath(temporary));
  ASSERT_EQ(::chmod(QFile::encodeName(home_.path()).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(temporary).constData(), 01777), 0);
  const QString squatted = temporary + QStringLiteral("/org.pictavo.Pictavo-%1").arg(::geteuid());
  QProcess squatter;
  squatter.start(QStringLiteral("/usr/bin/setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                  QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                  QStringLiteral("import os,sys; os.mkdir(sys.argv[1]); os.chmod(sys.argv[1], 0o777)"), squatted});
  ASSERT_TRUE(squatter.waitForFinished(test::eventBound));
  ASSERT_EQ(squatter.exitCode(), 0) << squatter.readAllStandardError().toStdString();

  const QStringList environment{QStringLiteral("XDG_RUNTIME_DIR="), QStringLiteral("TMPDIR=") + temporary};
  QProcess& first = start({}, environment, QProcess::SeparateChannels);
  QByteArray said;
  const auto saysSo = [&](QProcess& process) {
    said += process.readAllStandardError();
    return said.contains("is not this user's own folder");
  };
  ASSERT_TRUE(test::waitUntil([&] { return saysSo(first); })) << said.toStdString();
  test::RawClient client;
  EXPECT_TRUE(test::waitUntil([&] { return popupShows(client.connection(), client.root()); }))
      << "no toast";
  ASSERT_TRUE(
      test::waitUntil([] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 1; }));
  EXPECT_EQ(first.state(), QProcess::Running);

  said.clear();
  QProcess& second = start({}, environment, QProcess::SeparateChannels);
  ASSERT_TRUE(test::waitUntil([&] { return saysSo(second); })) << said.toStdString();
  EXPECT_TRUE(
      test::waitUntil([] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 2; }))
      << "the later launch starts too";
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(second.state(), QProcess::Running);
  EXPECT_TRUE(QDir(squatted).isEmpty());
}

// What a fresh start holds is what the README tells a new user: every command's keys in
// force, read back from the X server as the grabs another program cannot have.
TEST_F(Pictavo, AFreshStartHoldsTheKeysTheReadmeLists) {
  start({});
  // The keys are registered before the first window opens.
  ASSERT_TRUE(
      test::waitUntil([] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 1; }));
  const std::unique_ptr<X11Hotkeys> probe = X11Hotkeys::connect();
  ASSERT_TRUE(probe);
  std::map<QString, QString> held;
  for (const HotkeyAction action : allCases<HotkeyAction>()) {
    for (const std::optional<KeyCombo> combo : {defaultCombo(action), standardCombo(action)})
      if (combo && !probe->probe(*combo)) held[title(action)] = keysText(*combo);
  }
  EXPECT_EQ(held.size(), 12u);
  EXPECT_EQ(held, readmeKeys());
}

// A second start brings the open window forward even when another program's window
// covers it and has the keyboard.
TEST_F(Pictavo, ASecondStartBringsACoveredWindowForward) {
  start({});
  std::uint32_t welcome = 0;
  ASSERT_TRUE(
      test::waitUntil([&] { return (welcome = windowTitled(QStringLiteral("Welcome to Pictavo"))); }));
  test::RawClient other;
  const xcb_window_t cover = other.show({0, 0, 1600, 1000}, 0x808080, "Cover");
  const auto active = [&] {
    const std::vector<std::uint32_t> a =
        test::RawClient::property(other.connection(), other.root(), "_NET_ACTIVE_WINDOW");
    return a.empty() ? 0u : a.front();
  };
  // Above the welcome window in the window manager's stacking, bottom to top.
  const auto above = [&](std::uint32_t upper, std::uint32_t lower) {
    const std::vector<std::uint32_t> stack =
        test::RawClient::property(other.connection(), other.root(), "_NET_CLIENT_LIST_STACKING");
    const auto u = std::find(stack.begin(), stack.end(), upper);
    const auto l = std::find(stack.begin(), stack.end(), lower);
    return u != stack.end() && l != stack.end() && u > l;
  };
  // The user works in the other window: it is asked to the front until the window manager
  // has put it there (a just presented window may still be taking the focus).
  ASSERT_TRUE(test::waitUntil([&] {
    if (active() == cover && above(cover, welcome)) return true;
    ActiveWindow::activate(cover);
    return false;
  })) << "the covering window never took the front";

  QProcess& second = start({});
  ASSERT_TRUE(second.waitForFinished(test::eventBound));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(test::waitUntil([&] { return active() == welcome && above(welcome, cover); }));
  EXPECT_EQ(test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size(), 1);
  other.destroy(cover);
}

// Quitting with a capture on the clipboard and no clipboard manager to hand it to: the
// process ends as soon as its windows are closed, and the clipboard is empty after it (as
// the README says).
TEST_F(Pictavo, QuitsWithACaptureOnTheClipboardAndNoClipboardManager) {
  test::RawClient x;
  ASSERT_EQ(selectionOwner(x.connection(), "CLIPBOARD_MANAGER"), XCB_NONE);
  startTray();
  QProcess& pictavo = start({});
  // Its icon in the tray, where the Quit command is.
  xcb_window_t icon = XCB_NONE;
  ASSERT_TRUE(test::waitUntil([&] {
    const xcb_window_t panel = findByClass(x.connection(), x.root(), QStringLiteral("trayer"));
    return panel && (icon = findByClass(x.connection(), panel, QStringLiteral("Pictavo")));
  })) << "no tray icon";

  // The keys are registered before the first window opens.
  ASSERT_TRUE(
      test::waitUntil([] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 1; }));
  const xcb_window_t before = selectionOwner(x.connection(), "CLIPBOARD");
  test::typeKey(XK_3, {XK_Super_L, XK_Control_L, XK_Shift_L});  // Capture Screen to Clipboard
  ASSERT_TRUE(test::waitUntil([&] {
    const xcb_window_t owner = selectionOwner(x.connection(), "CLIPBOARD");
    return owner != XCB_NONE && owner != before;
  })) << "the capture never reached the clipboard";

  // The toast that tells of the copy goes first: the next pop-up is the menu. A tray may
  // embed an icon anew after it first shows: the click is aimed again until the menu is open.
  ASSERT_TRUE(test::waitUntil([&] { return !popupShows(x.connection(), x.root()); }));
  ASSERT_TRUE(test::waitUntil([&] {
    const xcb_window_t panel = findByClass(x.connection(), x.root(), QStringLiteral("trayer"));
    icon = panel ? findByClass(x.connection(), panel, QStringLiteral("Pictavo")) : XCB_NONE;
    const X11::Reply<xcb_translate_coordinates_reply_t> centre(xcb_translate_coordinates_reply(
        x.connection(), xcb_translate_coordinates(x.connection(), icon, x.root(), 8, 8), nullptr));
    if (!centre) return false;
    // A menu that comes late is not clicked away by the next try.
    if (shownMenu(x.connection(), x.root())) return true;
    test::click({centre->dst_x, centre->dst_y});
    return test::waitUntil([&] { return shownMenu(x.connection(), x.root()) != XCB_NONE; });
  })) << "the menu never opened";
  // A click on the last row, "Quit Pictavo": it reaches the menu wherever the keyboard is.
  const xcb_window_t menu = shownMenu(x.connection(), x.root());
  const X11::Reply<xcb_get_geometry_reply_t> frame(
      xcb_get_geometry_reply(x.connection(), xcb_get_geometry(x.connection(), menu), nullptr));
  ASSERT_TRUE(frame);
  test::click({frame->x + frame->width / 2, frame->y + frame->height - 14});
  ASSERT_TRUE(pictavo.waitForFinished(test::eventBound));
  EXPECT_EQ(pictavo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(pictavo.exitCode(), 0);
  EXPECT_EQ(selectionOwner(x.connection(), "CLIPBOARD"), XCB_NONE);
}

TEST_F(Pictavo, ALoginLaunchOpensNothingUntilReopened) {
  QProcess* const running = startAtRest();
  ASSERT_NE(running, nullptr);
  QProcess& first = *running;
  // Windows the window manager manages; the toasts of other tests' programs on the shared
  // server, and a toast of this one's start, are none of them.
  const test::RawClient client;
  EXPECT_TRUE(client.managedWindowsOf(first.processId()).empty());

  QProcess& second = start({});
  ASSERT_TRUE(second.waitForFinished(test::eventBound));
  EXPECT_EQ(second.exitCode(), 0);
  const auto showsHistory = [&] {
    const QStringList history = test::windowsTitled(QStringLiteral("History"));
    return std::any_of(history.begin(), history.end(), [&](const QString& window) {
      const auto owner = test::RawClient::property(client.connection(), window.toUInt(), "_NET_WM_PID");
      return !owner.empty() && qint64(owner.front()) == first.processId();
    });
  };
  EXPECT_TRUE(test::waitUntil(showsHistory)) << "History never showed";
  // The launch ran before the reopen was taken, and the window manager manages windows in
  // the order they were asked for: whatever the launch showed is managed once History is.
  // History is the one window.
  EXPECT_EQ(client.managedWindowsOf(first.processId()).size(), 1u);
  EXPECT_EQ(first.state(), QProcess::Running);
}

// A running Pictavo that is stopped takes no request: a later launch does not wait for ever
// nor go away silently, but says so on stderr and in a dialog, and fails once the dialog is
// closed. The stopped one goes on when it is let go.
TEST_F(Pictavo, ASecondLaunchSaysSoWhenTheRunningOneDoesNotRespond) {
  QProcess* const running = startAtRest();
  ASSERT_NE(running, nullptr);
  QProcess& first = *running;
  ASSERT_EQ(::kill(pid_t(first.processId()), SIGSTOP), 0);

  QProcess& second = start({}, {}, QProcess::SeparateChannels);
  QByteArray said;
  EXPECT_TRUE(test::waitUntil([&] {
    said += second.readAllStandardError();
    return said.contains("Pictavo is already running but not responding\n");
  })) << said.toStdString();
  // Its dialog, a window of the second launch's own.
  QString dialog;
  ASSERT_TRUE(test::waitUntil([&] {
    dialog = test::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--pid"), QString::number(second.processId()),
                            QStringLiteral("--name"), QStringLiteral("^Pictavo$")})
                 .trimmed();
    return !dialog.isEmpty() && !dialog.contains(QLatin1Char('\n'));
  })) << "no dialog";
  EXPECT_EQ(second.state(), QProcess::Running) << "it waits for the dialog to be read";
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
  test::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(second.waitForFinished(test::eventBound));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 1);

  ASSERT_EQ(::kill(pid_t(first.processId()), SIGCONT), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_TRUE(QFile::exists(instanceSocket()));
}

// A logout's SIGTERM and a terminal's Ctrl+C end the program as its Quit command does, with
// status 0, whether a window is open or not.
TEST_F(Pictavo, SIGTERMAndSIGINTQuitWithStatusZero) {
  for (const int signal : {SIGTERM, SIGINT}) {
    for (const bool windowOpen : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "signal " << signal << (windowOpen ? ", onboarding open" : ", no window"));
      const std::shared_ptr<DefaultsStore> store = standardSuite();
      ASSERT_TRUE(store->set(QStringLiteral("onboardingDone"), !windowOpen));
      ASSERT_TRUE(store->set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0")));
      const QString instance = instanceSocket();
      QFile::remove(instance);
      QProcess& pictavo =
          start(windowOpen ? QStringList() : QStringList{QStringLiteral("--launched-at-login")});
      // Running once it holds the instance socket.
      ASSERT_TRUE(test::waitUntil([&] { return QFile::exists(instance); }));
      if (windowOpen) {
        ASSERT_TRUE(test::waitUntil(
            [] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).size() == 1; }));
      }
      ::kill(pid_t(pictavo.processId()), signal);
      ASSERT_TRUE(pictavo.waitForFinished(test::eventBound));
      EXPECT_EQ(pictavo.exitStatus(), QProcess::NormalExit) << "ended by the signal";
      EXPECT_EQ(pictavo.exitCode(), 0);
      EXPECT_TRUE(test::waitUntil(
          [] { return test::windowsTitled(QStringLiteral("Welcome to Pictavo")).isEmpty(); }));
    }
  }
}

// The large libraries are loaded by the first feature that needs them: a program at rest
// has mapped none of them (each costs megabytes of memory for as long as it runs).
TEST_F(Pictavo, AtRestMapsNoneOfTheLibrariesItsFeaturesLoadOnFirstUse) {
  QProcess* const running = startAtRest();
  ASSERT_NE(running, nullptr);
  QProcess& pictavo = *running;
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pictavo.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  const QByteArray mapped = maps.readAll();
  for (const char* library : {"libavcodec", "libavformat", "libavfilter", "libswscale", "libx264", "libtesseract",
                              "libheif", "libZXing", "libphonenumber", "libcairo", "libQt6Multimedia", "libQt6Network", "libpulse"})
    EXPECT_FALSE(mapped.contains(library)) << library;
}

TEST_F(Pictavo, AnUpdateShowsWhatsNewOnceAndReturnClosesIt) {
  const std::shared_ptr<DefaultsStore> store = standardSuite();
  ASSERT_TRUE(store->set(QStringLiteral("onboardingDone"), true));
  ASSERT_TRUE(store->set(QStringLiteral("lastSeenVersion"), QStringLiteral("0.9")));
  const QString title = QStringLiteral("What's New in Pictavo");

  QProcess& first = start({});
  QString window;
  ASSERT_TRUE(test::waitUntil([&] {
    const QStringList found = test::windowsTitled(title);
    window = found.value(0);
    return found.size() == 1;
  }));
  EXPECT_TRUE(
      test::xdotool({QStringLiteral("getwindowgeometry"), window}).contains(QStringLiteral("Geometry: 560x680")))
      << test::xdotool({QStringLiteral("getwindowgeometry"), window}).toStdString();
  EXPECT_TRUE(test::windowsTitled(QStringLiteral("History")).isEmpty())
      << "what's new stands in for the history";
  EXPECT_EQ(store->get<QString>(QStringLiteral("lastSeenVersion")), QStringLiteral("1.0"));

  // Return presses "Got it", the default button.
  test::xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
  test::xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  EXPECT_TRUE(test::waitUntil([&] { return test::windowsTitled(title).isEmpty(); }));
  // Closing its last window leaves the application running: a second launch only reopens it.
  QProcess& reopen = start({});
  EXPECT_TRUE(reopen.waitForFinished(test::eventBound)) << "the second launch found no running one";
  EXPECT_EQ(first.state(), QProcess::Running);
  first.kill();
  first.waitForFinished();

  // The next launch of the same version opens the history instead.
  QProcess& second = start({});
  ASSERT_TRUE(test::waitUntil([] { return test::windowsTitled(QStringLiteral("History")).size() == 1; }));
  EXPECT_TRUE(test::windowsTitled(title).isEmpty());
  EXPECT_EQ(second.state(), QProcess::Running);
}

}  // namespace
}  // namespace tovi
