#include "Tovi/Scrolling/ScrollingCaptureController.h"

#include "Platform/Async.h"
#include "Platform/DisplayGeometry.h"
#include "Platform/InputInjector.h"
#include "Platform/ScreenMap.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Scrolling/ScrollBorder.h"
#include "Tovi/Scrolling/ScrollingPanel.h"
#include "Tovi/Scrolling/ScrollingPlacement.h"
#include "ToviKit/Scroll/ScrollStitcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QScreen>

#include <algorithm>

namespace tovi {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("ScrollingCaptureController", text); }

QRect onScreen(const Rect& r) { return r.toQRectF().toRect(); }

}  // namespace

ScrollingCaptureController::ScrollingCaptureController(Services services, Notifier& notifier,
                                                       ScreenGrabber& grabber, InputInjector& injector)
    : services_(std::move(services)), notifier_(notifier), grabber_(grabber), injector_(injector) {}

ScrollingCaptureController::~ScrollingCaptureController() {
  life_.reset();
  closeWindows();
}

int ScrollingCaptureController::autoScrollStep(double areaHeight) {
  return std::max(int(0.45 * areaHeight), 40);
}

void ScrollingCaptureController::start(const Display& display, const Rect& rect, const ShareableContent& content,
                                       const std::optional<QString>& app) {
  if (loop_) return;
  display_ = display;
  rect_ = rect;
  app_ = app;
  QScreen* screen = DisplayGeometry::screen(display.id);
  scale_ = screen ? DisplayGeometry::display(screen).scale : 2.0;
  ContentFilter filter = ScreenGrabber::filterExcludingOwnApp(display, content, false);
  stitcher_ = std::make_unique<ScrollStitcher>(maxHeight);
  ++generation_;
  clicks_ = 1;
  model_.reset();
  model_.setController(this);
  if (screen) showWindows(screen, rect.offsetBy(display.frame.minX(), display.frame.minY()));
  // The border never covers the area, so grabs need not take it off the screen.
  if (border_) {
    ShareableWindow letIn;
    letIn.windowID = std::uint32_t(border_->winId());
    filter.exceptingWindows.push_back(letIn);
  }
  loop_.emplace();
  run(generation_, std::move(filter), loop_->get_token());
}

ScrollingPanel* ScrollingCaptureController::panel() const { return panel_; }
ScrollBorder* ScrollingCaptureController::border() const { return border_; }

void ScrollingCaptureController::finish() {
  if (!stitcher_) {
    stop();
    return;
  }
  const std::optional<QImage> page = stitcher_->result();
  stop();
  if (page)
    services_.deliver(std::make_shared<CaptureItem>(CaptureKind::scrolling, *page, scale_, app_,
                                                    QDateTime::currentDateTime()),
                      true);
}

void ScrollingCaptureController::stop() {
  if (loop_) loop_->request_stop();
  loop_.reset();
  if (autoScroll_) autoScroll_->request_stop();
  autoScroll_.reset();
  model_.setAutoScrolling(false);
  closeWindows();
  stitcher_.reset();
}

void ScrollingCaptureController::toggleAutoScroll() {
  if (model_.autoScrolling()) {
    if (autoScroll_) autoScroll_->request_stop();
    autoScroll_.reset();
    model_.setAutoScrolling(false);
    return;
  }
  if (!injector_.available()) {
    notifier_.toast(
        tr("Auto-scroll is not available"),
        tr("This X server lacks the XTest extension that scrolls the page. Scroll by hand instead."),
        QStringLiteral("hand.raised.fill"), 4);
    return;
  }
  // Scrolling on its own with no capture to watch it would never end.
  if (!loop_ || !display_ || !DisplayGeometry::screen(display_->id)) return;
  model_.setAutoScrolling(true);
  const Point centre = ScreenMap::toPixels(
      *display_, Point{display_->frame.minX() + rect_.midX(), display_->frame.minY() + rect_.midY()});
  injector_.warpPointer(centre);
  clicks_ = InputInjector::clicksFor(autoScrollStep(rect_.height()));
  autoScroll_.emplace();
  scrollOnItsOwn(centre, autoScroll_->get_token());
}

QCoro::Task<> ScrollingCaptureController::scrollOnItsOwn(Point centre, std::stop_token stop) {
  const std::weak_ptr<bool> life = life_;
  while (true) {
    injector_.scrollDown(centre, clicks_);
    // The next step waits for a frame grabbed after this one: on a slow or loaded machine
    // the page would otherwise run ahead of the frames, and at its end every frame would be
    // too far from the last one stitched for the capture ever to see it stop.
    const std::uint64_t seenBy = grabsBegun_ + 1;
    if (!co_await Async::sleep(autoScrollInterval, stop)) co_return;
    while (!stop.stop_requested() && !life.expired() && grabStitched_ < seenBy)
      if (!co_await Async::sleep(frameInterval, stop)) co_return;
    if (stop.stop_requested() || life.expired()) co_return;
  }
}

QCoro::Task<> ScrollingCaptureController::run(std::uint64_t generation, ContentFilter filter,
                                              std::stop_token stop) {
  const std::weak_ptr<bool> life = life_;
  // Frames that changed nothing since rows were last added.
  int unchanged = 0;
  while (!stop.stop_requested()) {
    const std::uint64_t grab = ++grabsBegun_;
    Result<QImage, CaptureError> frame = co_await grabber_.capture(filter, rect_);
    // The capture may have been stopped, or another begun, while the grab was under way.
    if (life.expired() || generation != generation_ || !stitcher_) co_return;
    grabStitched_ = grab;
    // The panel shows once the first frame is in: a user who scrolls as soon as it appears
    // would otherwise scroll the page's top away before a busy machine had grabbed it.
    if (panel_ && !panel_->isVisible()) panel_->show();
    if (!frame) {
      model_.setStatus(frame.error().errorDescription());
      // Without windows nothing could end this capture: a display gone since the selection.
      if (!panel_) {
        this->stop();
        notifier_.report(frame.error());
        co_return;
      }
    } else {
      const ScrollStitcher::Outcome outcome = stitcher_->add(frame.value());
      model_.setHeight(stitcher_->resultHeight());
      switch (outcome.kind) {
        case ScrollStitcher::Outcome::Kind::appended:
          model_.setStatus(tr("Capturing… keep scrolling"));
          unchanged = 0;
          if (const std::optional<QImage> page = stitcher_->result()) model_.setPreview(*page);
          break;
        case ScrollStitcher::Outcome::Kind::started:
          model_.setStatus(tr("Scroll down slowly…"));
          break;
        case ScrollStitcher::Outcome::Kind::unchanged:
          if (++unchanged > unchangedLimit && model_.autoScrolling()) {
            finish();
            co_return;
          }
          break;
        case ScrollStitcher::Outcome::Kind::tooFast:
          model_.setStatus(tr("Too fast — scroll back a little and go slower"));
          // The program scrolls further per wheel click than the area can follow.
          if (model_.autoScrolling()) clicks_ = std::max(1, clicks_ / 2);
          break;
        case ScrollStitcher::Outcome::Kind::full:
          model_.setStatus(tr("Maximum length reached"));
          finish();
          co_return;
      }
    }
    co_await Async::sleep(frameInterval, stop);
  }
}

std::vector<QWidget*> ScrollingCaptureController::demo(const QImage& preview, const Rect& area, QScreen* screen) {
  model_.reset();
  model_.setController(this);
  model_.setPreview(preview);
  model_.setHeight(preview.height());
  model_.setStatus(tr("Capturing… keep scrolling"));
  rect_ = area;
  closeWindows();
  if (!screen) return {};
  const Rect global = area.offsetBy(screen->geometry().x(), screen->geometry().y());
  border_ = new ScrollBorder(false);
  border_->setGeometry(onScreen(global.insetBy(-ScrollingPlacement::borderMargin, -ScrollingPlacement::borderMargin)));
  border_->show();
  panel_ = new ScrollingPanel(model_, false);
  panel_->setGeometry(onScreen(Rect(global.maxX() + ScrollingPlacement::panelGap, global.minY(),
                                    ScrollingPlacement::panelWidth, 420)));
  panel_->show();
  return {panel_, border_};
}

void ScrollingCaptureController::showWindows(QScreen* screen, const Rect& area) {
  const ScrollingPlacement place = ScrollingPlacement::of(area, Rect::fromQRectF(screen->availableGeometry()));
  border_ = new ScrollBorder(true);
  border_->setGeometry(onScreen(place.border));
  border_->show();
  panel_ = new ScrollingPanel(model_, true);
  panel_->setGeometry(onScreen(place.panel));
}

void ScrollingCaptureController::closeWindows() {
  // A panel button may be what called: the windows go once its click is over.
  for (QWidget* w : std::initializer_list<QWidget*>{panel_, border_}) {
    if (!w) continue;
    w->hide();
    w->deleteLater();
  }
  panel_ = nullptr;
  border_ = nullptr;
}

}  // namespace tovi
