// The background panel and the text style bar in real windows on the X server with the
// window manager: their sliders dragged with the pointer through Qt's window system
// (QTest), and each widget as the screen shows it in a light and a dark palette compared
// with its reference picture.
#define QTEST_QPA_MOUSE_HANDLING

#include "Tovi/Editor/BackgroundControls.h"
#include "Tovi/Editor/LiveSlider.h"
#include "Tovi/Editor/PaintedButton.h"
#include "Tovi/Editor/TextStyleBar.h"

#include "EditorTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace tovi {
namespace {

QPalette themed(bool dark) {
  QPalette p;
  const QColor window = dark ? QColor(40, 40, 42) : QColor(236, 236, 236);
  const QColor text = dark ? QColor(235, 235, 235) : QColor(20, 20, 20);
  for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Button}) p.setColor(role, window);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    p.setColor(role, text);
  p.setColor(QPalette::Base, dark ? QColor(30, 30, 32) : Qt::white);
  QColor placeholder = text;
  placeholder.setAlpha(128);
  p.setColor(QPalette::PlaceholderText, placeholder);
  p.setColor(QPalette::Highlight, QColor(10, 132, 255));
  p.setColor(QPalette::HighlightedText, Qt::white);
  return p;
}

// A top-level window around one control widget, with the popover's margin of 16.
class Host : public QWidget {
 public:
  explicit Host(bool dark) {
    setPalette(themed(dark));
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
  }

  void hold(QWidget* content) {
    layout()->addWidget(content);
    show();
    EXPECT_TRUE(test::waitUntil([&] { return windowHandle() && windowHandle()->isExposed(); }));
  }
};

// The middle of the slider's knob, in the host window.
QPoint knob(const LiveSlider& slider, const QWidget& host) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  option.singleStep = slider.singleStep();
  option.pageStep = slider.pageStep();
  option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
  const QRect handle =
      slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider);
  return slider.mapTo(&host, handle.center());
}

// Presses the knob, moves the pointer `dx` points right in `steps` moves, and releases.
void drag(const LiveSlider& slider, QWidget& host, int dx, int steps) {
  QWindow* window = host.windowHandle();
  const QPoint from = knob(slider, host);
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
  for (int i = 1; i <= steps; ++i)
    QTest::mouseEvent(QTest::MouseMove, window, Qt::NoButton, Qt::NoModifier,
                      from + QPoint(dx * i / steps, 0));
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
}

// Whether the host as the screen shows it, once `probe` (a point in the host) shows what
// the widget paints there, matches the reference picture `name`.
::testing::AssertionResult showsAsItsPicture(QWidget& host, QPoint probe, const QString& name) {
  const QImage painted = host.grab().toImage();
  const QImage shot = onScreen(
      host, [&](const QImage& screen) { return near(screen.pixel(probe), painted.pixel(probe), 8); });
  if (shot.isNull()) return ::testing::AssertionFailure() << name.toStdString() << " never showed";
  return test::comesToMatchReferencePicture(
      [&] { return onScreen(host, [](const QImage&) { return true; }); }, name);
}

TEST(BackgroundControlsOnX11, ASliderDragWithThePointerIsOneStep) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    test::ScratchPreferences prefs;
    Editor editor(*prefs, plain(320, 200));
    EditorModel& model = editor.model;
    Host host(dark);
    auto* panel = new BackgroundControls(model);
    host.hold(panel);

    // From no background, the padding dragged to its far end: one step, undone to none.
    drag(*panel->paddingSlider(), host, 200, 30);
    EXPECT_FALSE(model.liveStart());
    EXPECT_EQ(model.undoStack().past.size(), 1u);
    ASSERT_TRUE(model.backgroundOn());
    EXPECT_DOUBLE_EQ(model.document().background->padding, 0.2);
    EXPECT_EQ(editor.item->document, model.document());
    model.undo();
    EXPECT_FALSE(model.backgroundOn());
    EXPECT_DOUBLE_EQ(panel->paddingSlider()->realValue(), 0.07) << "the knob follows the undo";

    // Over a background, the corners dragged back a little way: one more step.
    panel->swatches()[1]->click();
    drag(*panel->cornerSlider(), host, -40, 20);
    EXPECT_EQ(model.undoStack().past.size(), 2u);
    ASSERT_TRUE(model.backgroundOn());
    EXPECT_LT(model.document().background->cornerRadius, 10);
    EXPECT_EQ(model.document().background->preset, BackgroundStyle::Preset::ocean);

    const QWidget& swatch = *panel->swatches()[1];
    EXPECT_TRUE(showsAsItsPicture(host, swatch.mapTo(&host, swatch.rect().center()),
                                  QStringLiteral("background-controls-%1").arg(dark ? "dark" : "light")));
  }
}

TEST(TextStyleBarOnX11, ASizeDragWithThePointerIsOneStep) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    test::ScratchPreferences prefs;
    Editor editor(*prefs, plain(320, 200));
    EditorModel& model = editor.model;
    const Annotation text(QUuid::createUuid(), Annotation::Kind::text, {10, 10}, std::nullopt, {},
                          RGBA::Orange(), 2, false, QStringLiteral("Hello"), 20, 0, std::nullopt,
                          TextStyle{.bold = true, .background = TextStyle::Background::solid});
    editor.add(text);
    model.setTool(EditorTool::select);
    model.select(text);
    Host host(dark);
    auto* bar = new TextStyleBar(model);
    host.hold(bar);

    drag(*bar->sizeSlider(), host, 60, 30);
    EXPECT_FALSE(model.liveStart());
    EXPECT_EQ(model.undoStack().past.size(), 2u) << "the text added, then the drag";
    ASSERT_TRUE(model.selected());
    EXPECT_GT(model.selected()->fontSize, 30);
    EXPECT_DOUBLE_EQ(model.selected()->fontSize, model.textSize());
    // The size in whole points, the fraction dropped.
    EXPECT_EQ(bar->shownSize(), QString::number(int(model.textSize())));
    model.undo();
    EXPECT_EQ(model.selected(), text);

    const QWidget& ring = *bar->colorDots()[1];
    EXPECT_TRUE(showsAsItsPicture(host, ring.mapTo(&host, QPoint(ring.width() / 2, 1)),
                                  QStringLiteral("text-style-bar-%1").arg(dark ? "dark" : "light")));
  }
}

}  // namespace
}  // namespace tovi
