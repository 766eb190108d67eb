// The built program end to end, on X servers of its own (1920 x 1080 and 3840 x 2160, a
// desktop of text windows over a photo wallpaper on the root window, no window manager),
// driven through XTest as a user would, each figure beside its reference measured in the
// same iterations. A capture figure is for captures in a row (ms, x_...); idle_ms and
// idle_x_encode are for one capture after those, once the program has been left alone for
// a pause (PICTAVO_BENCH_IDLE_SECONDS, 60 unless set), with its reference measured beside it.
// - hot key -> overlay mapped, beside `flameshot gui` -> its window mapped;
// - hot key + drag -> PNG complete in the save folder, beside one PNG encode of the same
//   area in this process (x_encode), the area cut from the overlay's picture (frozen:1) or
//   grabbed live after the overlay (frozen:0), and beside `flameshot gui -s -p DIR` + the
//   same drag -> its PNG complete (x_flameshot);
// - hot key (screen) -> PNG complete, beside one PNG encode of the screen here (x_encode)
//   and `flameshot full -p DIR` (x_flameshot);
// - resident memory 10 s after start, beside Flameshot's daemon started the same way;
// - resident memory after 30 full-screen captures at 4K, beside the same process's idle
//   figure.
// Flameshot's figures need a D-Bus session and Flameshot: run through
// bench/endtoend/run.sh, which installs it; without them its columns are left out.
// PICTAVO_BENCH_BINARY names another build of the program to measure instead (a build to
// compare with).
#include "Platform/DefaultsStore.h"
#include "Platform/ScreenGrabber.h"
#include "Platform/X11Grabber.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"
#include "ToviKit/Imaging/ImageEncoder.h"
#include "ToviKit/Text/OcrReadings.h"

#include "DesktopCapture.h"
#include "PrivateXServer.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kBound{20000};
// Alt+Shift with a function key: combinations nothing else on these servers holds.
constexpr tovi::KeyCombo kAreaKey{98, tovi::KeyCombo::option | tovi::KeyCombo::shift};    // F7
constexpr tovi::KeyCombo kScreenKey{97, tovi::KeyCombo::option | tovi::KeyCombo::shift};  // F6

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Kilobytes of a process's resident memory by kind, from /proc.
struct Resident {
  double total = 0;
  double anonymous = 0;
  double file = 0;
  double shared = 0;
};

Resident residentOf(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  Resident r;
  if (!status.open(QIODevice::ReadOnly)) return r;
  for (const QByteArray& line : status.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    const double kb = fields[1].toDouble();
    if (fields[0] == "VmRSS:") r.total = kb;
    if (fields[0] == "RssAnon:") r.anonymous = kb;
    if (fields[0] == "RssFile:") r.file = kb;
    if (fields[0] == "RssShmem:") r.shared = kb;
  }
  return r;
}

// Clock ticks of processor time a process has used.
long long cpuTicks(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return -1;
  const QByteArray line = stat.readAll();
  // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// Waits until a process has used no processor time for a second (its background work,
// such as the history's text recognition, done), at most `bound`.
void waitUntilIdle(qint64 pid, std::chrono::seconds bound) {
  const Clock::time_point end = Clock::now() + bound;
  long long before = cpuTicks(pid);
  while (Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const long long now = cpuTicks(pid);
    if (now == before) return;
    before = now;
  }
}

// Reports the first PNG that appears complete in a folder: renamed into place (as Pictavo
// publishes) or closed after writing.
class FolderWatch {
 public:
  explicit FolderWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~FolderWatch() { ::close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  bool waitForPng(milliseconds bound) {
    const Clock::time_point end = Clock::now() + bound;
    alignas(inotify_event) char buffer[4096];
    while (Clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      ::poll(&p, 1, int(std::chrono::duration_cast<milliseconds>(end - Clock::now()).count()) + 1);
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && QByteArray(event->name).endsWith(".png")) return true;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return false;
  }

 private:
  int fd_;
};

// The benchmark's own connection to a server: the desktop picture, key presses and pointer
// drags through XTest, and the full-screen windows other clients map.
class Driver {
 public:
  explicit Driver(const QString& display)
      : connection_(xcb_connect(display.toLocal8Bit().constData(), nullptr)),
        screen_(xcb_setup_roots_iterator(xcb_get_setup(connection_)).data),
        symbols_(xcb_key_symbols_alloc(connection_)) {
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, screen_->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~Driver() {
    xcb_key_symbols_free(symbols_);
    xcb_disconnect(connection_);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  xcb_connection_t* connection() const { return connection_; }
  QSize size() const { return {screen_->width_in_pixels, screen_->height_in_pixels}; }

  // Lays `image` on the root window as its background.
  void showDesktop(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
    xcb_create_pixmap(connection_, 24, pixmap, screen_->root, std::uint16_t(image.width()),
                      std::uint16_t(image.height()));
    const xcb_gcontext_t gc = xcb_generate_id(connection_);
    xcb_create_gc(connection_, gc, pixmap, 0, nullptr);
    const int rows =
        std::max(1, int(xcb_get_maximum_request_length(connection_) * 4 - 64) / int(image.bytesPerLine()));
    for (int y = 0; y < image.height(); y += rows) {
      const int count = std::min(rows, image.height() - y);
      xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, std::uint16_t(image.width()),
                    std::uint16_t(count), 0, std::int16_t(y), 0, 24,
                    std::uint32_t(image.bytesPerLine() * count), image.constScanLine(y));
    }
    xcb_change_window_attributes(connection_, screen_->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(connection_, 0, screen_->root, 0, 0, 0, 0);
    xcb_free_gc(connection_, gc);
    xcb_free_pixmap(connection_, pixmap);
    free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  // True while another client holds the key combination. The probe holds it for a moment
  // itself, under a server grab: a program asking for it in that moment would be refused.
  bool taken(const tovi::KeyCombo& combo) {
    const xcb_keycode_t code = keycode(XK_F1 + (combo.keyCode == kAreaKey.keyCode ? 6 : 5));
    const std::uint16_t modifiers = XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT;
    xcb_grab_server(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_grab_key_checked(connection_, 0, screen_->root, modifiers, code,
                                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool busy = error != nullptr;
    free(error);
    if (!busy) xcb_ungrab_key(connection_, code, screen_->root, modifiers);
    xcb_ungrab_server(connection_);
    xcb_flush(connection_);
    return busy;
  }

  // Alt+Shift and the key, pressed and let go.
  void press(xcb_keysym_t key) {
    const xcb_keycode_t codes[] = {keycode(XK_Alt_L), keycode(XK_Shift_L), keycode(key)};
    for (const xcb_keycode_t code : codes) fake(XCB_KEY_PRESS, code);
    for (auto it = std::rbegin(codes); it != std::rend(codes); ++it) fake(XCB_KEY_RELEASE, *it);
    xcb_flush(connection_);
  }

  void drag(QPoint from, QPoint to) {
    move(from);
    fake(XCB_BUTTON_PRESS, 1);
    for (int step = 1; step <= 4; ++step) move(from + (to - from) * step / 4);
    fake(XCB_BUTTON_RELEASE, 1);
    xcb_flush(connection_);
  }

  void discardEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
  }

  // Waits for a window that covers the screen to be mapped (or unmapped); the window, or
  // nothing after the bound.
  std::optional<xcb_window_t> waitForScreenWindow(std::uint8_t type, milliseconds bound) {
    const Clock::time_point end = Clock::now() + bound;
    while (Clock::now() < end) {
      xcb_generic_event_t* event = xcb_poll_for_event(connection_);
      if (!event) {
        pollfd p{xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&p, 1, 50);
        continue;
      }
      std::optional<xcb_window_t> window;
      if ((event->response_type & 0x7f) == type)
        window = type == XCB_MAP_NOTIFY ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window
                                        : reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
      free(event);
      if (window && (type == XCB_UNMAP_NOTIFY || coversScreen(*window))) return window;
    }
    return std::nullopt;
  }

 private:
  xcb_keycode_t keycode(xcb_keysym_t keysym) {
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols_, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    free(codes);
    return code;
  }

  void fake(std::uint8_t type, std::uint8_t detail, QPoint at = {}) {
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, screen_->root, std::int16_t(at.x()),
                        std::int16_t(at.y()), 0);
  }

  void move(QPoint to) { fake(XCB_MOTION_NOTIFY, 0, to); }

  bool coversScreen(xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    const bool covers = geometry && geometry->width == screen_->width_in_pixels &&
                        geometry->height == screen_->height_in_pixels;
    free(geometry);
    return covers;
  }

  xcb_connection_t* connection_;
  xcb_screen_t* screen_;
  xcb_key_symbols_t* symbols_;
};

bool flameshotAvailable() {
  return !QStandardPaths::findExecutable(QStringLiteral("flameshot")).isEmpty() &&
         qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
}

// One X server of a size with the desktop on it, and Pictavo running there with its own
// home, settings and save folder, started at login (no window of its own).
class Session {
 public:
  // `frozen`: whether an area is cut from the picture the overlay showed (the default) or
  // grabbed live after the overlay.
  explicit Session(int height, bool frozen = true)
      : server_(height == 2160 ? QStringLiteral("3840x2160x24") : QStringLiteral("1920x1080x24")),
        driver_(server_.display()) {
    driver_.showDesktop(
        bench::desktopScene(driver_.size().width(), driver_.size().height(), bench::Wallpaper::photo));
    QDir().mkpath(folder("runtime"));
    QFile::setPermissions(folder("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(folder("shots"));
    QDir().mkpath(folder("flameshot"));
    {
      qputenv(tovi::DefaultsStore::directoryVariable,
              QFile::encodeName(folder("config/org.pictavo.Pictavo")));
      tovi::Preferences prefs(tovi::DefaultsStore::standard());
      qunsetenv(tovi::DefaultsStore::directoryVariable);
      prefs.setOnboardingDone(true);
      prefs.defaults().set(QStringLiteral("lastSeenVersion"), QStringLiteral("1.0"));
      prefs.setSaveFolderChosen(folder("shots"));
      prefs.setPlaySound(false);
      prefs.setFreezeScreen(frozen);
      // No thumbnails: the memory figures are for captures whose thumbnails are closed.
      prefs.setAfterQuickAccess(false);
      prefs.setCombo(kAreaKey, tovi::HotkeyAction::captureArea);
      prefs.setCombo(kScreenKey, tovi::HotkeyAction::captureScreen);
    }
    pictavo_.setProcessEnvironment(environment());
    pictavo_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Another build (one to compare with) may be named in PICTAVO_BENCH_BINARY.
    pictavo_.start(qEnvironmentVariable("PICTAVO_BENCH_BINARY", QStringLiteral(PICTAVO_BINARY)),
                   {QStringLiteral("--launched-at-login")});
    started_ = Clock::now();
    pictavo_.waitForStarted();
    const Clock::time_point end = started_ + kBound;
    while (Clock::now() < end && !(holdsKeys_ = driver_.taken(kAreaKey) && driver_.taken(kScreenKey)))
      QThread::msleep(20);
  }
  ~Session() {
    pictavo_.kill();
    pictavo_.waitForFinished();
  }

  Driver& driver() { return driver_; }
  qint64 pid() const { return pictavo_.processId(); }
  // Resident memory 10 s after the start.
  Resident idleResident() const {
    std::this_thread::sleep_until(started_ + std::chrono::seconds(10));
    return residentOf(pictavo_.processId());
  }
  QString folder(const char* name) const { return home_.filePath(QString::fromLatin1(name)); }
  // Running with its hot keys.
  bool running() const { return holdsKeys_ && pictavo_.state() == QProcess::Running; }

  QProcessEnvironment environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), server_.display());
    environment.insert(QStringLiteral("HOME"), home_.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder("config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder("runtime"));
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
  }

  // A full-screen capture through the hot key, until its PNG is complete: milliseconds,
  // or nothing when none came.
  std::optional<double> captureScreen() {
    FolderWatch watch(folder("shots"));
    const Clock::time_point start = Clock::now();
    driver_.press(XK_F6);
    if (!watch.waitForPng(kBound)) return std::nullopt;
    return millisecondsSince(start);
  }

 private:
  QTemporaryDir home_;
  tovi::test::PrivateXServer server_;
  Driver driver_;
  QProcess pictavo_;
  Clock::time_point started_;
  bool holdsKeys_ = false;
};

Session& session(int height, bool frozen = true) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Session>> sessions;
  std::unique_ptr<Session>& made = sessions[{height, frozen}];
  if (!made) made = std::make_unique<Session>(height, frozen);
  return *made;
}

// One PNG encode, in this process, of `area` of the session's screen as a capture of it
// holds it: milliseconds.
double encodeOf(Session& s, const QRect& area) {
  tovi::X11Grabber grabber(s.driver().connection());
  const auto image =
      grabber.grab({double(area.x()), double(area.y()), double(area.width()), double(area.height())});
  if (!image) return 0;
  const Clock::time_point start = Clock::now();
  benchmark::DoNotOptimize(tovi::ImageEncoder::data(image.value(), tovi::ImageFormat::png, 1, 0.9));
  return millisecondsSince(start);
}

// Runs Flameshot with `arguments` in the session until `done` says it did its part (or it
// ends); milliseconds, or nothing when it did not.
std::optional<double> flameshot(Session& s, const QStringList& arguments,
                                const std::function<bool(QProcess&)>& done) {
  QProcess process;
  QProcessEnvironment environment = s.environment();
  environment.insert(QStringLiteral("HOME"), s.folder("flameshot"));
  process.setProcessEnvironment(environment);
  const Clock::time_point start = Clock::now();
  process.start(QStringLiteral("flameshot"), arguments);
  const bool ok = process.waitForStarted() && done(process);
  const double elapsed = millisecondsSince(start);
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  return ok ? std::optional(elapsed) : std::nullopt;
}

struct Totals {
  double ours = 0;
  double reference = 0;
  double flameshot = 0;
  int flameshotRuns = 0;
};

void report(benchmark::State& state, const Totals& t, const char* reference) {
  const double n = double(state.iterations());
  state.counters["ms"] = t.ours / n;
  if (t.reference > 0) {
    state.counters[std::string(reference) + "_ms"] = t.reference / n;
    state.counters["x_" + std::string(reference)] = t.ours / t.reference;
  }
  if (t.flameshotRuns > 0) {
    state.counters["flameshot_ms"] = t.flameshot / t.flameshotRuns;
    state.counters["x_flameshot"] = (t.ours / n) / (t.flameshot / t.flameshotRuns);
  }
}

// How long the program is left alone before the capture after a pause.
std::chrono::seconds idlePause() {
  bool ok = false;
  const int seconds = qEnvironmentVariableIntValue("PICTAVO_BENCH_IDLE_SECONDS", &ok);
  return std::chrono::seconds(ok ? seconds : 60);
}

// Measures `once` (one capture, added to the totals; false when it failed) in every
// iteration, each followed by `theirs` (Flameshot's counterpart) when Flameshot is there.
// The iterations are captures in a row. After them, once the program has been left alone
// for idlePause(), one more capture (idle_ms), with the reference measured beside it
// (idle_x_encode).
template <typename Once>
void measureCaptures(benchmark::State& state, const Once& once, const char* failure,
                     const std::function<std::optional<double>()>& theirs = {}) {
  Totals t;
  for (auto _ : state) {
    const double before = t.ours;
    if (!once(t)) return state.SkipWithError(failure);
    state.SetIterationTime((t.ours - before) / 1000);
    if (!theirs || !flameshotAvailable()) continue;
    if (const auto ms = theirs()) {
      t.flameshot += *ms;
      ++t.flameshotRuns;
    }
  }
  report(state, t, "encode");

  std::this_thread::sleep_for(idlePause());
  Totals idle;
  if (!once(idle)) return state.SkipWithError(failure);
  state.counters["idle_ms"] = idle.ours;
  if (idle.reference > 0) state.counters["idle_x_encode"] = idle.ours / idle.reference;
}

void BM_HotkeyToOverlay(benchmark::State& state) {
  Session& s = session(int(state.range(0)));
  if (!s.running()) return state.SkipWithError("Pictavo did not start");
  const auto once = [&](Totals& t) -> bool {
    s.driver().discardEvents();
    const Clock::time_point start = Clock::now();
    s.driver().press(XK_F7);
    if (!s.driver().waitForScreenWindow(XCB_MAP_NOTIFY, kBound)) return false;
    t.ours += millisecondsSince(start);
    // The same key again cancels the selection.
    s.driver().press(XK_F7);
    return s.driver().waitForScreenWindow(XCB_UNMAP_NOTIFY, kBound).has_value();
  };
  measureCaptures(state, once, "no overlay, or it stayed", [&] {
    s.driver().discardEvents();
    return flameshot(s, {QStringLiteral("gui")}, [&](QProcess&) {
      return s.driver().waitForScreenWindow(XCB_MAP_NOTIFY, kBound).has_value();
    });
  });
}

// range(1): 1 for an area cut from the overlay's picture, 0 for a live grab after it.
void BM_DragToPng(benchmark::State& state) {
  Session& s = session(int(state.range(0)), state.range(1) != 0);
  if (!s.running()) return state.SkipWithError("Pictavo did not start");
  const QSize size = s.driver().size();
  const QRect area(size.width() / 8, size.height() / 8, size.width() * 3 / 4, size.height() * 3 / 4);
  const auto once = [&](Totals& t) -> bool {
    FolderWatch watch(s.folder("shots"));
    s.driver().discardEvents();
    const Clock::time_point start = Clock::now();
    s.driver().press(XK_F7);
    if (!s.driver().waitForScreenWindow(XCB_MAP_NOTIFY, kBound)) return false;
    s.driver().drag(area.topLeft(), area.bottomRight() + QPoint(1, 1));
    if (!watch.waitForPng(kBound)) return false;
    t.ours += millisecondsSince(start);
    t.reference += encodeOf(s, area);
    return true;
  };
  measureCaptures(state, once, "no PNG", [&]() -> std::optional<double> {
    FolderWatch watch(s.folder("flameshot"));
    s.driver().discardEvents();
    return flameshot(
        s, {QStringLiteral("gui"), QStringLiteral("-s"), QStringLiteral("-p"), s.folder("flameshot")},
        [&](QProcess&) {
          if (!s.driver().waitForScreenWindow(XCB_MAP_NOTIFY, kBound)) return false;
          // Its window takes no drag for a moment after it is mapped: the drag
          // is made again until one is taken, as a user would.
          const Clock::time_point end = Clock::now() + kBound;
          while (Clock::now() < end) {
            s.driver().drag(area.topLeft(), area.bottomRight() + QPoint(1, 1));
            if (watch.waitForPng(milliseconds(100))) return true;
          }
          return false;
        });
  });
}

void BM_ScreenToPng(benchmark::State& state) {
  Session& s = session(int(state.range(0)));
  if (!s.running()) return state.SkipWithError("Pictavo did not start");
  const auto once = [&](Totals& t) -> bool {
    const auto ms = s.captureScreen();
    if (!ms) return false;
    t.ours += *ms;
    t.reference += encodeOf(s, QRect(QPoint(), s.driver().size()));
    return true;
  };
  measureCaptures(state, once, "no PNG", [&] {
    return flameshot(s, {QStringLiteral("full"), QStringLiteral("-p"), s.folder("flameshot")},
                     [](QProcess& process) {
                       return process.waitForFinished(int(kBound.count())) && process.exitCode() == 0;
                     });
  });
}

// Resident memory 10 s after the start of a fresh Pictavo and of Flameshot's daemon.
void BM_IdleResident(benchmark::State& state) {
  for (auto _ : state) {
    Session s(1080);
    if (!s.running()) return state.SkipWithError("Pictavo did not start");
    const Resident ours = s.idleResident();
    state.counters["MB"] = ours.total / 1024;
    state.counters["anon_MB"] = ours.anonymous / 1024;
    state.counters["file_MB"] = ours.file / 1024;
    if (!flameshotAvailable()) continue;
    Resident theirs;
    flameshot(s, {}, [&](QProcess& process) {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      theirs = residentOf(process.processId());
      return true;
    });
    state.counters["flameshot_MB"] = theirs.total / 1024;
    if (theirs.total > 0) state.counters["x_flameshot"] = ours.total / theirs.total;
  }
}

// Resident memory of a fresh Pictavo at 4K when idle (10 s after start) and after 30
// full-screen captures: 15 s after the last (more_15s_MB, over the idle figure), once it is
// idle again (the history has read their text), once the recognition engines it kept warm
// have gone but one (settled) and once that one has gone too (cold); without thumbnails.
void BM_ResidentAfter30Captures(benchmark::State& state) {
  for (auto _ : state) {
    Session s(2160);
    if (!s.running()) return state.SkipWithError("Pictavo did not start");
    const Resident idle = s.idleResident();
    for (int capture = 0; capture < 30; ++capture)
      if (!s.captureScreen()) return state.SkipWithError("no PNG");
    const Clock::time_point captured = Clock::now();
    std::this_thread::sleep_until(captured + std::chrono::seconds(15));
    state.counters["more_15s_MB"] = (residentOf(s.pid()).total - idle.total) / 1024;
    waitUntilIdle(s.pid(), std::chrono::seconds(300));
    state.counters["idle_again_after_s"] = millisecondsSince(captured) / 1000;
    const Resident after = residentOf(s.pid());
    state.counters["idle_MB"] = idle.total / 1024;
    state.counters["after_MB"] = after.total / 1024;
    state.counters["more_MB"] = (after.total - idle.total) / 1024;
    state.counters["after_anon_MB"] = after.anonymous / 1024;
    state.counters["after_shm_MB"] = after.shared / 1024;
    // Once the recognition engines kept warm for the next capture have gone but one.
    std::this_thread::sleep_for(tovi::OcrReadings::enginesIdle + std::chrono::seconds(5));
    const Resident settled = residentOf(s.pid());
    state.counters["settled_MB"] = settled.total / 1024;
    state.counters["settled_more_MB"] = (settled.total - idle.total) / 1024;
    // And once the last has gone too.
    std::this_thread::sleep_for(tovi::OcrReadings::lastEngineIdle);
    const Resident cold = residentOf(s.pid());
    state.counters["cold_MB"] = cold.total / 1024;
    state.counters["cold_more_MB"] = (cold.total - idle.total) / 1024;
  }
}

BENCHMARK(BM_HotkeyToOverlay)
    ->Arg(1080)
    ->Arg(2160)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragToPng)
    ->ArgsProduct({{1080, 2160}, {1, 0}})
    ->ArgNames({"", "frozen"})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenToPng)
    ->Arg(1080)
    ->Arg(2160)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleResident)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResidentAfter30Captures)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
