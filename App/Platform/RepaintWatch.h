#pragma once

#include "Platform/Async.h"
#include "ToviKit/Model/Rect.h"

#include <qcoro/qcorotask.h>
#include <QAbstractNativeEventFilter>
#include <QPoint>
#include <QRegion>

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

struct xcb_connection_t;

namespace tovi {

// Watches what windows of ours leave to be drawn again when they go off the screen, from
// before they go: done once every program whose window they uncovered has drawn it again.
// Or, for one window about to be redirected off the screen for a grab of it alone, what
// its programs are asked to draw into it there. Reads the events of the application's X
// connection. GUI thread.
//
// Without a compositor the X server fills an uncovered window with its background at once
// and asks its program to draw it (Expose); a program is slow to do so on a loaded machine,
// and its background is a flat box meanwhile. The watch hears the same requests (it asks
// the server for them too) and waits for drawing that follows each (the Damage extension
// on the root window). With a compositor no program is asked: the compositor draws its
// next frame, and the watch waits for drawing after our window went.
//
//   RepaintWatch watch(areas);   // while our windows still cover `areas`
//   hide(windows);
//   co_await watch.until(areas, RepaintWatch::patience);
//
// A redirected window is drawn off the screen, where the root's Damage does not see it:
// its own Damage does, and the programs drawing in it are asked for what was hidden of it.
//
//   RepaintWatch watch(window, frame);
//   redirect(window);
//   co_await watch.until({frame}, RepaintWatch::patience);
class RepaintWatch : public QAbstractNativeEventFilter {
 public:
  // How long, at most, a grab waits for what our windows uncovered to be drawn again: a
  // program that never draws what it is asked to costs this much.
  static constexpr std::chrono::milliseconds patience{2000};
  // A program that drew part of what it was asked to and then stopped for this long is
  // taken to be done: some draw only what differs from their window's background.
  static constexpr std::chrono::milliseconds settle{100};

  // Watches `areas` (root pixels) on the application's connection, on which windows of
  // ours are about to leave the screen. Without the Damage extension every wait takes its
  // bound.
  explicit RepaintWatch(const std::vector<Rect>& areas);
  // Watches the top-level `window` (at `frame`, root pixels) and the windows in it, about
  // to be redirected off the screen, where they are drawn whole whatever covers them on
  // it. Without a compositor only: with one they are off the screen already.
  RepaintWatch(std::uint32_t window, const Rect& frame);
  ~RepaintWatch() override;
  RepaintWatch(const RepaintWatch&) = delete;
  RepaintWatch& operator=(const RepaintWatch&) = delete;

  // Done when what went uncovered of `areas` (root pixels, within those of the watch)
  // since the watch began has been drawn again by whoever was to draw it, or after
  // `bound`; true for the former. Windows that go must have gone before the call.
  QCoro::Task<bool> until(const std::vector<Rect>& areas, std::chrono::milliseconds bound);

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

 private:
  // What one program (or the compositor) has been asked to draw again, in root pixels.
  struct Asked {
    QRegion region;
    QRegion undrawn;
    // When it last drew in `region`; none before it began.
    std::optional<Async::TimePoint> drewAt;
  };

  // Whether there is something to watch and the Damage extension to watch it with.
  bool canWatch();
  // Hears Damage on `drawable`, whose contents begin at `origin` on the root, and makes
  // the window until()'s markers go to.
  void watchDrawing(std::uint32_t drawable, QPoint origin);
  // Asks for the Expose events of every window under the areas whose program draws it,
  // from `top` (contents at `origin` on the root) down.
  void hearExposures(std::uint32_t top, QPoint origin);
  // Notes the top-level windows of ours over the areas, whose going a compositor redraws.
  void noteOurTopLevels();
  // Hears `window`'s events of `mask` too, as long as the watch lives.
  void listen(std::uint32_t window, std::uint32_t mine, std::uint32_t mask);
  void asked(std::uint32_t key, const QRegion& region);
  // None when everything asked for within `within` is drawn (or its drawing has settled),
  // else when to look again (the far future while someone has not begun to draw).
  std::optional<Async::TimePoint> pending(const QRegion& within, Async::TimePoint now) const;
  void changed() { changed_.request_stop(); }

  xcb_connection_t* connection_;
  QRegion areas_;
  // There is something to watch and no Damage extension to watch it with.
  bool blind_ = false;
  std::uint32_t damage_ = 0;
  std::uint8_t notifyEvent_ = 0;
  // Where the damaged drawable's contents begin on the root.
  QPoint damagedOrigin_;
  // The window our marker events go to, and the marker's type.
  std::uint32_t markerWindow_ = 0;
  std::uint32_t markerType_ = 0;
  std::uint32_t markersSent_ = 0;
  std::uint32_t markersSeen_ = 0;
  // Windows whose exposures are heard, with their contents' origin on the root.
  std::map<std::uint32_t, QPoint> exposable_;
  // Our top-level windows over the areas, with the part of the areas each covers.
  std::map<std::uint32_t, QRegion> ours_;
  // Event masks of ours changed on others' windows, as they were.
  std::map<std::uint32_t, std::uint32_t> listening_;
  // By the window asked to draw (with a compositor: the top-level that went).
  std::map<std::uint32_t, Asked> asked_;
  std::stop_source changed_;
};

}  // namespace tovi
