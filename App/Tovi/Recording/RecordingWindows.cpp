/*
 * Opens, places and closes the windows that go with a recording. The panel's place is worked out
 * once, in showPanel, from where the border and the keystroke capsule lie at that moment, so
 * showBorder and prepareKeystrokes have to run before it for the panel to keep clear of them.
 * close() takes down the panel and the border only; the keystroke overlay is driven apart, through
 * its own prepare, start and stop.
 */
#include "Tovi/Recording/RecordingWindows.h"

#include "Platform/DisplayGeometry.h"
#include "Tovi/Recording/AreaBorder.h"
#include "Tovi/Recording/KeystrokeView.h"
#include "Tovi/Recording/RecordingPanel.h"

#include <QScreen>

#include <cmath>

namespace tovi {

namespace {

Rect onScreen(const Rect& area, const QScreen& screen) {
  return area.offsetBy(screen.geometry().x(), screen.geometry().y());
}

}  // namespace

RecordingWindows::RecordingWindows(RecordingPanelModel::Now now, KeystrokeOverlay::IsHotkey isHotkey)
    : now_(std::move(now)), keys_(std::move(isHotkey)) {}

RecordingWindows::~RecordingWindows() = default;

std::optional<Rect> RecordingWindows::areaOnScreen(const RecordTarget::Area& area) {
  const QScreen* screen = DisplayGeometry::screen(area.display.id);
  if (!screen) return std::nullopt;
  return onScreen(area.rect, *screen);
}

// A negative inset grows the rectangle: an area 100 wide gets a border window 108 wide.
Rect RecordingWindows::borderFrame(const Rect& area) { return area.insetBy(-borderGrowth, -borderGrowth); }

Point RecordingWindows::panelOrigin(Size panel, const Rect& visibleFrame, const std::optional<Rect>& border,
                                    const std::optional<Rect>& keystrokes) {
  // With the visible frame ending at 1040 and a panel 60 high, a border ending at 900 needs 972,
  // so the panel's top goes to 912. A border ending at 980 would need 1052, so the panel falls
  // back to 1040 - 24 - 60 = 956.
  const Point placed =
      border && visibleFrame.maxY() > border->maxY() + panelGap + panel.height
          ? Point{border->midX() - panel.width / 2, border->maxY() + panelGap}
          : Point{visibleFrame.midX() - panel.width / 2, visibleFrame.maxY() - panelMargin - panel.height};
  const auto frameAt = [&](Point origin) { return Rect(origin.x, origin.y, panel.width, panel.height); };
  if (!keystrokes || !frameAt(placed).intersects(*keystrokes)) return placed;
  // Both sit at the bottom of the screen: the capsule shows in the recording, so the panel
  // is the one that gives way.
  const Rect& keys = *keystrokes;
  // Beside the capsule the panel is centred on the capsule's height; above and below it keeps the
  // x it already had.
  const double middle = keys.midY() - panel.height / 2;
  const Point above{placed.x, keys.minY() - panelGap - panel.height};
  const std::vector<Point> places{above,
                                  {placed.x, keys.maxY() + panelGap},
                                  {keys.minX() - panelGap - panel.width, middle},
                                  {keys.maxX() + panelGap, middle}};
  for (const Point& place : places)
    if (visibleFrame.contains(frameAt(place))) return place;
  // When none of the four places fits, the panel still clears the capsule, even if part of it
  // leaves the visible frame.
  return above;
}

void RecordingWindows::showBorder(const RecordTarget& target) {
  const auto* area = std::get_if<RecordTarget::Area>(&target.value);
  // Only an area gets a border; for other targets border_ stays as it is, and showPanel then
  // places the panel without one if it is null.
  if (!area) return;
  if (const std::optional<Rect> frame = areaOnScreen(*area)) openBorder(*frame, true);
}

void RecordingWindows::openBorder(const Rect& area, bool clickThrough) {
  border_ = std::make_unique<AreaBorder>(clickThrough);
  border_->setGeometry(borderFrame(area).toQRectF().toRect());
  border_->show();
  border_->raise();
}

void RecordingWindows::showPanel(RecordingController& controller) {
  std::optional<Rect> keystrokes;
  if (const KeystrokeView* capsule = keys_.window())
    keystrokes = Rect::fromQRectF(QRectF(capsule->geometry()));
  panel_ = std::make_unique<RecordingPanel>(new RecordingPanelModel(controller, now_));
  const QScreen* screen = DisplayGeometry::screenUnderMouse();
  const Rect visible = screen ? Rect::fromQRectF(QRectF(screen->availableGeometry())) : Rect();
  std::optional<Rect> border;
  // This is the window already grown by borderGrowth, so the panel starts 4 + 12 = 16 below the
  // recorded area itself.
  if (border_) border = Rect::fromQRectF(QRectF(border_->geometry()));
  const Point origin =
      panelOrigin(Size{double(panel_->width()), double(panel_->height())}, visible, border, keystrokes);
  panel_->move(int(std::lround(origin.x)), int(std::lround(origin.y)));
  panel_->show();
  panel_->raise();
}

void RecordingWindows::close() {
  if (panel_) {
    // The panel's own buttons end the recording, which closes it: it goes once their
    // click is over.
    panel_->hide();
    // Releasing empties panel_ at once, so panel() gives null and a second close() finds nothing
    // to delete, while the widget lives on until the event loop deletes it.
    panel_.release()->deleteLater();
  }
  border_.reset();
}

std::optional<std::uint32_t> RecordingWindows::prepareKeystrokes(const RecordTarget& target) {
  return keys_.prepare(target);
}

void RecordingWindows::startKeystrokes() { keys_.start(); }

void RecordingWindows::stopKeystrokes() { keys_.stop(); }

std::vector<QWidget*> RecordingWindows::demoPanels(RecordingController& controller, const Rect& area,
                                                   QScreen* screen) {
  controller.demoRecording();
  // Without a screen no new border opens, and one left from before must not end up in the returned
  // list.
  border_.reset();
  if (screen) openBorder(onScreen(area, *screen), false);
  showPanel(controller);
  std::vector<QWidget*> windows{panel_.get()};
  if (border_) windows.push_back(border_.get());
  return windows;
}

}  // namespace tovi
