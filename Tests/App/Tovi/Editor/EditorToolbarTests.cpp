// The editor's toolbar on an offscreen editor window: what it shows for the model's state,
// and what its controls write or run.
#include "Tovi/Editor/EditorToolbar.h"

#include "EditorTestSupport.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Editor/ColorSwatch.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/EditorWindowController.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

// A white capture with a dark block, so trimming has borders to cut away.
std::shared_ptr<CaptureItem> framed() {
  // The block covers x 100 to 179 and y 50 to 109 of a 300 by 200 picture. The crop test expects
  // exactly these numbers back from Trim and Reset, so a change here has to be made there too.
  QImage image = plain(300, 200);
  QPainter painter(&image);
  painter.fillRect(100, 50, 80, 60, QColor(20, 40, 160));
  // Ended by hand so the painter has let go of the image before the capture item is built from it;
  // its destructor would run only after the return value is made.
  painter.end();
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt, QDateTime::currentDateTime());
}

// Each test gets its own preferences, temporary folder, services and window. Tests act on a
// control and read the model, or change the model and read the controls, so both directions of the
// binding are covered.
class EditorToolbarTest : public ::testing::Test {
 protected:
  // The folder preference is written before the first window opens, so a plain Save has a folder
  // already chosen. QTemporaryDir removes that folder with the fixture.
  EditorToolbarTest() {
    prefs->setSaveFolderChosen(folder.path());
    open();
  }

  // A new window on a fresh capture.
  void open() {
    // The real clipboard, to see what Done leaves there.
    services.realClipboard = true;
    // The new window is built before the assignment destroys the old one, and both use the same
    // `services`, so the log carries over from one window to the next.
    window = std::make_unique<EditorWindowController>(framed(), services.services(), services,
                                                      services.history, services.thumbnails, services);
    // Closing only adds a line to the log here. The fixture still owns the window, which is why
    // tests can read `window->item()` after Done.
    window->setOnClose([this] { services.log << QStringLiteral("closed"); });
  }

  // Looked up through `window` on every call, so it follows `open()`. A reference kept from before
  // a second `open()` would dangle.
  EditorModel& model() { return window->model(); }
  EditorToolbar& bar() { return window->toolbar(); }

  // The swatches that show the ring, by hex colour.
  QStringList ringed() {
    // The list follows the swatches' order, and tests compare it as a whole: one expected colour
    // also proves that no other swatch has the ring.
    QStringList hex;
    for (const ColorSwatch* swatch : bar().swatches())
      if (swatch->isChecked()) hex << swatch->colour().hexString();
    return hex;
  }

  // The tools whose buttons are highlighted.
  std::vector<EditorTool> highlighted() {
    // Read from the buttons, not from the model, so a button left highlighted after a change of
    // tool shows up as an extra entry.
    std::vector<EditorTool> tools;
    for (const auto& group : {EditorToolbar::drawingTools(), EditorToolbar::effectTools()})
      for (const EditorTool tool : group)
        if (bar().toolButton(tool)->isChecked()) tools.push_back(tool);
    return tools;
  }

  // Asks for the widget's own hidden flag, because `isVisible()` is false for everything in a
  // window that was never shown, and several tests here never show theirs.
  static bool present(const QWidget* widget) { return !widget->isHidden(); }

  // The window shown and active, so its shortcuts work.
  void showActive() {
    window->show();
    window->activateWindow();
    // A failed ASSERT leaves only this helper; the test is marked as failed but carries on with
    // its next line.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }

  // The order of these members matters: `services` is built from `prefs`, and the window uses
  // both. Destruction runs backwards, so the window goes first, while what it refers to still
  // exists.
  test::ScratchPreferences prefs;
  QTemporaryDir folder;
  EditorServices services{*prefs};
  std::unique_ptr<EditorWindowController> window;
};

TEST_F(EditorToolbarTest, ANewEditorShowsTheModelsStartingState) {
  EXPECT_FALSE(bar().undoButton()->isEnabled());
  EXPECT_FALSE(bar().redoButton()->isEnabled());
  EXPECT_EQ(highlighted(), std::vector{EditorTool::arrow});
  EXPECT_EQ(ringed(), QStringList{"#FF3B30"});
  EXPECT_EQ(bar().sizePicker()->currentText(), QStringLiteral("Medium"));
  EXPECT_TRUE(present(bar().captureCommands()));
  EXPECT_FALSE(present(bar().cropBar()));
  EXPECT_FALSE(present(bar().textRow()));
  EXPECT_FALSE(present(bar().backgroundStyleButton()));

  // A change enables Undo; undoing it enables Redo instead.
  addBox(model(), {10, 10}, {50, 40}, RGBA::Red());
  // The box was added through the model alone, so the button can only have been enabled by
  // following the model.
  EXPECT_TRUE(bar().undoButton()->isEnabled());
  bar().undoButton()->click();
  EXPECT_TRUE(model().document().annotations.empty());
  EXPECT_FALSE(bar().undoButton()->isEnabled());
  EXPECT_TRUE(bar().redoButton()->isEnabled());
}

TEST_F(EditorToolbarTest, ToolButtonsPickTheToolAndNameItsKey) {
  struct Case {
    EditorTool tool;
    const char* toolTip;
  };
  const Case cases[] = {
      {EditorTool::select, "Select (V)"},
      {EditorTool::counter, "Step Counter (N)"},
      {EditorTool::arrow, "Arrow (A)"},
      {EditorTool::magnifier, "Magnifier (M)"},
  };
  // Arrow is the starting tool, so it isn't the first case: by the time its turn comes another
  // tool is in use and the click has something to change.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.toolTip);
    QToolButton* button = bar().toolButton(c.tool);
    EXPECT_EQ(button->toolTip(), QString::fromUtf8(c.toolTip));
    button->click();
    EXPECT_EQ(model().tool(), c.tool);
    EXPECT_EQ(highlighted(), std::vector{c.tool});
  }
  // Every tool once, drawing tools then effects, in the tools' own order.
  std::vector<EditorTool> all = EditorToolbar::drawingTools();
  all.insert(all.end(), EditorToolbar::effectTools().begin(), EditorToolbar::effectTools().end());
  ASSERT_EQ(all.size(), 14u);
  // Position and enum value must agree from 0 to 13, which rules out gaps, duplicates and a
  // different order. A new tool needs its place in one of the two lists and a new count above.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(int(all[i]), int(i));
}

TEST_F(EditorToolbarTest, TheStyleControlsDimOnlyWhileTheyStyleNothing) {
  struct Case {
    EditorTool tool;
    bool selected;
    double opacity;
  };
  const Case cases[] = {
      {EditorTool::select, false, 0.4},   {EditorTool::select, true, 1.0},   {EditorTool::blur, false, 0.4},
      {EditorTool::pixelate, false, 0.4}, {EditorTool::spotlight, false, 0.4}, {EditorTool::crop, false, 0.4},
      {EditorTool::magnifier, false, 1.0}, {EditorTool::rectangle, false, 1.0}, {EditorTool::pen, false, 1.0},
  };
  // The mark stays in the document for all the cases; only whether it is selected varies.
  const Annotation mark = addBox(model(), {10, 10}, {50, 40}, RGBA::Red());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << rawValue(c.tool).toStdString() << (c.selected ? " with a selection" : ""));
    // Tool and selection are both set on every round, so no case depends on what the one before it
    // left behind.
    model().setTool(c.tool);
    model().select(c.selected ? std::optional(mark) : std::nullopt);
    EXPECT_DOUBLE_EQ(bar().styleOpacity(), c.opacity);
  }

  // Dimmed, a swatch still sets the colour.
  model().setTool(EditorTool::select);
  model().select(std::nullopt);
  // Makes sure the controls really are dimmed; otherwise the click below would prove nothing about
  // dimmed swatches.
  ASSERT_DOUBLE_EQ(bar().styleOpacity(), 0.4);
  bar().swatches()[4]->click();
  EXPECT_EQ(model().color(), RGBA::palette()[4]);
  EXPECT_EQ(ringed(), QStringList{RGBA::palette()[4].hexString()});
}

TEST_F(EditorToolbarTest, TheSwatchesRingOnlyAnExactPaletteColour) {
  ASSERT_EQ(bar().swatches().size(), 8u);
  EXPECT_EQ(bar().swatches()[0]->toolTip(), QStringLiteral("#FF3B30"));
  const RGBA red = RGBA::palette()[0];
  struct Case {
    const char* name;
    RGBA colour;
    QStringList ringed;
  };
  // The two near misses are closer to red than one 8-bit step, which is 1/255 or about 0.0039. An
  // alpha of 0.999 is 254.7 of 255 and rounds to opaque, so a comparison by hex colour would
  // wrongly ring red. White comes last to show that the ring returns after none was shown.
  const Case cases[] = {
      {"the palette's blue", RGBA::palette()[4], {RGBA::palette()[4].hexString()}},
      {"red, not quite opaque", red.withAlpha(0.999), {}},
      {"red with a trace more green", RGBA(red.red, red.green + 0.001, red.blue, red.alpha), {}},
      {"white", RGBA::palette()[7], {RGBA::palette()[7].hexString()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model().setColor(c.colour);
    EXPECT_EQ(ringed(), c.ringed);
  }
}

TEST_F(EditorToolbarTest, SizeAndFillWriteTheModel) {
  bar().sizePicker()->setCurrentIndex(2);
  // Qt emits `activated` only when a user picks an entry, not for `setCurrentIndex()`, so the test
  // sends it by hand after moving the index.
  emit bar().sizePicker()->activated(2);
  EXPECT_EQ(model().size(), StrokeSize::thick);
  // Now the other way round: the model changes and the picker has to follow.
  model().setSize(StrokeSize::thin);
  EXPECT_EQ(bar().sizePicker()->currentText(), QStringLiteral("Thin"));
  EXPECT_EQ(bar().sizePicker()->toolTip(), QStringLiteral("Stroke and text size"));

  // A cache key identifies an icon's data, not its looks. Getting the same key back at the end
  // means the toolbar must put back the very icon it had; one drawn afresh with equal pixels would
  // have another key.
  const qint64 emptySquare = bar().fillToggle()->icon().cacheKey();
  bar().fillToggle()->click();
  EXPECT_TRUE(model().filled());
  EXPECT_TRUE(bar().fillToggle()->isChecked());
  EXPECT_NE(bar().fillToggle()->icon().cacheKey(), emptySquare);
  model().setFilled(false);
  EXPECT_FALSE(bar().fillToggle()->isChecked());
  EXPECT_EQ(bar().fillToggle()->icon().cacheKey(), emptySquare);
}

TEST_F(EditorToolbarTest, TheSmartPenToggleFollowsTheFillToggleOnlyWithThePen) {
  const QLayout* controls = bar().styleControls()->layout();
  // `indexOf()` gives -1 for a widget that isn't in the layout. The right side is at least 0, so a
  // missing smart pen toggle can't pass.
  EXPECT_EQ(controls->indexOf(bar().smartPenToggle()), controls->indexOf(bar().fillToggle()) + 1);
  for (const EditorTool tool : {EditorTool::arrow, EditorTool::highlighter, EditorTool::select}) {
    model().setTool(tool);
    EXPECT_FALSE(present(bar().smartPenToggle())) << rawValue(tool).toStdString();
  }
  model().setTool(EditorTool::pen);
  ASSERT_TRUE(present(bar().smartPenToggle()));
  EXPECT_TRUE(bar().smartPenToggle()->toolTip().startsWith(QStringLiteral("Smart pen: smooths your strokes")));
  // The starting value is read and not assumed, so the test holds whichever way the smart pen is
  // set by default.
  const bool before = model().smartPen();
  bar().smartPenToggle()->click();
  EXPECT_EQ(model().smartPen(), !before);
  EXPECT_EQ(bar().smartPenToggle()->isChecked(), !before);
}

TEST_F(EditorToolbarTest, CropSwapsInTheCropBarAndCtrlReturnStillCloses) {
  // Needed twice over: the Ctrl+Return shortcut works only in an active window, and `isVisible()`
  // is true only in a shown one.
  showActive();
  bar().toolButton(EditorTool::crop)->click();
  EXPECT_FALSE(present(bar().captureCommands()));
  EXPECT_TRUE(present(bar().cropBar()));
  for (const QWidget* stays : std::initializer_list<const QWidget*>{
           bar().pinButton(), bar().shareButton(), bar().saveButton(), bar().copyButton(), bar().doneButton()})
    EXPECT_TRUE(stays->isVisible());
  EXPECT_EQ(bar().trimButton()->toolTip(), QStringLiteral("Remove borders of one flat colour"));
  // Return and Escape belong to the canvas.
  for (const QPushButton* button :
       {bar().trimButton(), bar().resetButton(), bar().cancelButton(), bar().applyCropButton()})
    EXPECT_TRUE(button->shortcut().isEmpty());

  // Done with a proposal not applied: the document keeps no crop.
  model().setCropDraft(Rect(10, 10, 100, 80));
  QTest::keyClick(window.get(), Qt::Key_Return, Qt::ControlModifier);
  // The button shows itself pressed a moment before it runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return services.log.contains(QStringLiteral("closed")); }));
  // Read from the capture item, which outlasts the editing session, to show that the proposal
  // didn't reach it on the way out.
  EXPECT_FALSE(window->item()->document.crop);
}

TEST_F(EditorToolbarTest, ResetProposesTheWholeImageAndCancelKeepsTheDocumentsCrop) {
  model().setTool(EditorTool::crop);
  model().setCropDraft(Rect(0, 0, 200, 150));
  bar().applyCropButton()->click();
  // Kept for the last check: after a second visit to the crop tool, with a trim and a reset,
  // Cancel must leave exactly this crop.
  const std::optional<Rect> applied = model().document().crop;
  ASSERT_EQ(applied, Rect(0, 0, 200, 150));
  EXPECT_EQ(model().tool(), EditorTool::select);

  model().setTool(EditorTool::crop);
  bar().trimButton()->click();
  ASSERT_TRUE(model().cropDraft());
  // The dark block from `framed()`, in the coordinates of the whole image. It lies inside the crop
  // applied above, which spans 0 to 200 by 0 to 150.
  EXPECT_EQ(*model().cropDraft(), Rect(100, 50, 80, 60));
  bar().resetButton()->click();
  EXPECT_EQ(model().cropDraft(), Rect(0, 0, 300, 200)) << "the whole image, not the document's crop";

  bar().cancelButton()->click();
  EXPECT_EQ(model().tool(), EditorTool::select);
  EXPECT_FALSE(model().cropDraft());
  EXPECT_EQ(model().document().crop, applied);
}

TEST_F(EditorToolbarTest, TheBackgroundToggleOpensThePanelBelowItsStyleButton) {
  showActive();
  // Counted beforehand, so that turning the background on and opening its panel together must cost
  // exactly one undo step.
  const std::size_t steps = model().undoStack().past.size();
  bar().backgroundToggle()->click();
  EXPECT_TRUE(model().backgroundOn());
  EXPECT_EQ(model().undoStack().past.size(), steps + 1);
  EXPECT_TRUE(model().backgroundPanelShown());
  EXPECT_TRUE(bar().backgroundToggle()->isChecked());
  ASSERT_TRUE(bar().backgroundStyleButton()->isVisible());
  ASSERT_TRUE(bar().backgroundPopup()->isVisible());
  const QWidget* button = bar().backgroundStyleButton();
  // Centred below it (the window manager's test places it to the pixel).
  const QRect popup = bar().backgroundPopup()->geometry();
  // The popup is a window of its own with its geometry in screen coordinates, so the button's
  // point is mapped to the screen as well. `height()` is the first row below the button: one 28
  // high covers rows 0 to 27, and a popup starting at 28 just touches it.
  const QPoint buttonBottom = button->mapToGlobal(QPoint(button->width() / 2, button->height()));
  // One pixel of play, because halving a width and `QRect::center()` both round to whole pixels.
  EXPECT_NEAR(popup.center().x(), buttonBottom.x(), 1);
  EXPECT_GE(popup.top(), buttonBottom.y());

  // The style button closes and opens the panel; the background stays.
  bar().backgroundStyleButton()->click();
  EXPECT_FALSE(model().backgroundPanelShown());
  EXPECT_FALSE(bar().backgroundPopup()->isVisible());
  bar().backgroundStyleButton()->click();
  EXPECT_TRUE(bar().backgroundPopup()->isVisible());
  // Closed by other means (a click elsewhere), it says so.
  bar().backgroundPopup()->close();
  EXPECT_FALSE(model().backgroundPanelShown());
  EXPECT_TRUE(model().backgroundOn());

  // The panel is opened again first, so that switching the background off has an open panel to
  // close.
  bar().backgroundStyleButton()->click();
  bar().backgroundToggle()->click();
  EXPECT_FALSE(model().backgroundOn());
  EXPECT_FALSE(model().backgroundPanelShown());
  EXPECT_FALSE(present(bar().backgroundStyleButton()));
  EXPECT_FALSE(bar().backgroundPopup()->isVisible());

  // Undoing the background's arrival removes the button too.
  bar().backgroundToggle()->click();
  ASSERT_TRUE(present(bar().backgroundStyleButton()));
  // Undone through the model and not the toggle, with the panel open: button and popup must follow
  // the model whatever changed it.
  model().undo();
  EXPECT_FALSE(model().backgroundOn());
  EXPECT_FALSE(present(bar().backgroundStyleButton()));
  EXPECT_FALSE(bar().backgroundPopup()->isVisible());
}

TEST_F(EditorToolbarTest, TheTextRowShowsForTheTextToolAndASelectedTextAndTheBarKeepsItsHeight) {
  showActive();
  // Taken with the starting tool, which shows no text row, as the height that the bar must keep
  // from here on.
  const int plainHeight = bar().height();
  bar().toolButton(EditorTool::text)->click();
  EXPECT_TRUE(bar().textRow()->isVisible());
  // Delivers the pending layout requests now. Without this the height could still be the one from
  // before the row appeared, and the comparison would pass for nothing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(bar().height(), plainHeight);
  EXPECT_EQ(bar().height(), bar().sizeHint().height());

  model().setTool(EditorTool::select);
  EXPECT_FALSE(bar().textRow()->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_EQ(bar().height(), plainHeight);
  const Annotation text(QUuid::createUuid(), Annotation::Kind::text, {4, 4}, std::nullopt, {}, RGBA::Blue(), 2,
                        false, QStringLiteral("Hello"), 20, 0, std::nullopt, TextStyle());
  // `change()` is given a whole new document: a copy of the current one with the text added at its
  // end.
  model().change([&] {
    EditorDocument next = model().document();
    next.annotations.push_back(text);
    return next;
  }());
  // The select tool is still in use, so the selection alone has to bring the row back.
  model().select(text);
  EXPECT_TRUE(bar().textRow()->isVisible());
  model().select(std::nullopt);
  EXPECT_FALSE(bar().textRow()->isVisible());
}

// Every control of the bar a user sees, by the name it is reported under.
std::vector<std::pair<QString, QWidget*>> shownControls(QWidget& bar) {
  std::vector<std::pair<QString, QWidget*>> controls;
  for (QWidget* widget : bar.findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                         qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QLabel*>(widget);
    // `isVisibleTo()` also leaves out controls inside a hidden holder. The window check drops the
    // contents of popups, which are children of the bar but windows of their own, so their places
    // on the bar mean nothing.
    if (!control || !widget->isVisibleTo(&bar) || widget->window() != bar.window()) continue;
    // Buttons and labels have no common class with a text, so it is read as a property; a widget
    // without one gives an empty string and falls back to its class name.
    QString name = widget->toolTip().isEmpty() ? widget->property("text").toString() : widget->toolTip();
    if (name.isEmpty()) name = QString::fromLatin1(widget->metaObject()->className());
    controls.emplace_back(name.left(24), widget);
  }
  return controls;
}

// What a user would see wrong with the bar: a control narrower or lower than it needs to
// show itself whole, cut off by the bar or by what holds it, or lying over another one.
QStringList layoutFaults(QWidget& bar) {
  // Faults are collected as text, so a test can compare with an empty list and a failure prints
  // every fault at once.
  QStringList faults;
  const auto controls = shownControls(bar);
  for (const auto& [name, widget] : controls) {
    const QRect onBar(widget->mapTo(&bar, QPoint(0, 0)), widget->size());
    const QSize needs = widget->sizeHint();
    // Only too small counts. With a size hint of 72 by 24, a control of 60 by 24 is a fault and
    // one of 90 by 24 is not.
    if (widget->width() < needs.width() || widget->height() < needs.height())
      faults << QStringLiteral("%1 is %2x%3 but needs %4x%5")
                    .arg(name)
                    .arg(widget->width())
                    .arg(widget->height())
                    .arg(needs.width())
                    .arg(needs.height());
    // Climbs from the direct parent up to the bar, since any holder on the way can clip the
    // control. The first one that does is reported and ends the climb, so a control gives at most
    // one such fault.
    for (QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
      const QRect holderOnBar(holder->mapTo(&bar, QPoint(0, 0)), holder->size());
      if (!holderOnBar.contains(onBar)) {
        faults << QStringLiteral("%1 is cut off by %2")
                      .arg(name, QString::fromLatin1(holder->metaObject()->className()));
        break;
      }
      // Tested after the check above, so the bar itself is still checked before the climb ends.
      if (holder == &bar) break;
    }
  }
  for (std::size_t i = 0; i < controls.size(); ++i)
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      QWidget* a = controls[i].second;
      QWidget* b = controls[j].second;
      // A control inside another one, such as a label within a button, lies over it by design.
      if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
      const QRect first(a->mapTo(&bar, QPoint(0, 0)), a->size());
      const QRect second(b->mapTo(&bar, QPoint(0, 0)), b->size());
      // Neighbours that touch don't count: a control at x 10 and 20 wide covers 10 to 29, and one
      // starting at 30 doesn't intersect it.
      if (first.intersects(second))
        faults << QStringLiteral("%1 overlaps %2").arg(controls[i].first, controls[j].first);
    }
  return faults;
}

// From the smallest window up, with every tool: every control shows whole and apart from
// the others, and neither the bar's height nor the canvas's place or zoom follows the tool,
// so a click aimed at the picture lands where it was aimed.
TEST_F(EditorToolbarTest, EveryControlFitsAndTheCanvasStaysPutAtEveryWidthAndTool) {
  showActive();
  // Every 15 points across the widths where tools move into the menu and back, and a wide window.
  std::vector<int> widths;
  for (int width = EditorWindowController::smallestSize.width(); width <= 1010; width += 15)
    widths.push_back(width);
  widths.push_back(1400);
  for (const int width : widths) {
    window->resize(width, 600);
    // A resize takes effect through events, and the bar gets its width from the window's layout,
    // so both are awaited before anything is measured.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == width && bar().width() == width; }))
        << "the window is " << window->width() << " wide";
    // Emptied for each width: the first tool sets the values and the other tools are held to them.
    // Different widths are not compared with one another.
    std::optional<int> barHeight;
    std::optional<QRect> canvasPlace;
    std::optional<double> zoom;
    for (const auto& group : {EditorToolbar::drawingTools(), EditorToolbar::effectTools()})
      for (const EditorTool tool : group) {
        model().setTool(tool);
        // Nested layouts settle on the events they post one another.
        for (int round = 0; round < 4; ++round)
          QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        SCOPED_TRACE(testing::Message()
                     << width << " points wide with the " << title(tool).toStdString() << " tool");
        EXPECT_EQ(layoutFaults(bar()), QStringList());
        const QRect canvas(window->canvas().mapTo(window.get(), QPoint(0, 0)), window->canvas().size());
        if (!barHeight) {
          barHeight = bar().height();
          canvasPlace = canvas;
          zoom = window->scroll().magnification();
          continue;
        }
        EXPECT_EQ(bar().height(), *barHeight);
        EXPECT_EQ(canvas, *canvasPlace);
        // Compared exactly and not within a tolerance: changing the tool must not touch the zoom
        // at all.
        EXPECT_EQ(window->scroll().magnification(), *zoom);
      }
  }
}

// In the smallest window the tools the row has no room for are in the More Tools menu, which
// picks them and is lit while one of them is in use; a wide window shows them all again.
TEST_F(EditorToolbarTest, ToolsWithoutRoomAreInTheMoreToolsMenu) {
  showActive();
  // One delivery can make a nested layout post a request to the one around it, so a single round
  // may stop halfway.
  auto settle = [] {
    for (int round = 0; round < 4; ++round)
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  };
  window->resize(EditorWindowController::smallestSize.width(), 600);
  settle();
  std::vector<EditorTool> inMenu;
  for (const auto& group : {EditorToolbar::drawingTools(), EditorToolbar::effectTools()})
    for (const EditorTool tool : group) {
      // Each tool is in exactly one place, the row or the menu; neither missing from both nor
      // offered twice.
      EXPECT_EQ(bar().moreToolsAction(tool)->isVisible(), bar().toolButton(tool)->isHidden());
      if (bar().toolButton(tool)->isHidden()) inMenu.push_back(tool);
    }
  // Fatal, because `back()` on an empty vector is undefined.
  ASSERT_FALSE(inMenu.empty());
  // The list was filled in the order of the bar, so crop last means that it is in the menu, which
  // the steps below rely on.
  EXPECT_EQ(inMenu.back(), EditorTool::crop);
  EXPECT_TRUE(bar().moreToolsButton()->isVisible());
  EXPECT_FALSE(bar().moreToolsButton()->isChecked());
  EXPECT_EQ(bar().moreToolsButton()->toolTip(), QStringLiteral("More Tools"));
  EXPECT_EQ(bar().moreToolsAction(EditorTool::crop)->text(), QStringLiteral("Crop (C)"));

  // Runs the entry as a choice in the menu would, without opening the menu and its event loop.
  bar().moreToolsAction(EditorTool::crop)->trigger();
  EXPECT_EQ(model().tool(), EditorTool::crop);
  EXPECT_TRUE(bar().moreToolsButton()->isChecked());
  EXPECT_TRUE(bar().moreToolsAction(EditorTool::crop)->isChecked());
  model().setTool(EditorTool::arrow);
  EXPECT_FALSE(bar().moreToolsButton()->isChecked());

  window->resize(1400, 600);
  settle();
  for (const auto& group : {EditorToolbar::drawingTools(), EditorToolbar::effectTools()})
    for (const EditorTool tool : group)
      EXPECT_FALSE(bar().toolButton(tool)->isHidden()) << title(tool).toStdString();
  EXPECT_FALSE(bar().moreToolsButton()->isVisible());
}

// The bar in the smallest window, as a person judged it: every control whole and apart,
// the tools that do not fit behind the More Tools button.
TEST_F(EditorToolbarTest, AtTheSmallestWidthLooksAsItsPicture) {
  showActive();
  window->resize(EditorWindowController::smallestSize.width(), 600);
  for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // At any other width the picture would differ for a reason that has nothing to do with the bar's
  // looks.
  ASSERT_EQ(bar().width(), EditorWindowController::smallestSize.width());
  EXPECT_TRUE(test::matchesReferencePicture(bar().grab().toImage().convertToFormat(QImage::Format_ARGB32),
                                            QStringLiteral("editor-toolbar-smallest-width")));
  // Cropping: the crop bar's buttons whole, its hint left out for want of room.
  model().setTool(EditorTool::crop);
  for (int round = 0; round < 4; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  EXPECT_TRUE(test::matchesReferencePicture(bar().grab().toImage().convertToFormat(QImage::Format_ARGB32),
                                            QStringLiteral("editor-toolbar-smallest-width-cropping")));
}

TEST_F(EditorToolbarTest, WhileBusyHideSensitiveDataIsDisabledAndCopyTextIsNot) {
  EXPECT_EQ(bar().hideSensitiveButton()->toolTip(),
            QStringLiteral("Find e-mails, phone numbers, card numbers and keys on the capture and pixelate them"));
  model().setBusy(true);
  EXPECT_FALSE(bar().hideSensitiveButton()->isEnabled());
  EXPECT_TRUE(bar().copyTextButton()->isEnabled());
  model().setBusy(false);
  EXPECT_TRUE(bar().hideSensitiveButton()->isEnabled());
}

TEST_F(EditorToolbarTest, TheOutputCommandsReachTheWindow) {
  bar().pinButton()->click();
  bar().copyButton()->click();
  // Entry 1 is Save As…, as the list of texts below confirms; a reordered menu has to be followed
  // here.
  bar().saveButton()->menu()->actions().at(1)->trigger();
  // The order counts too: pinning shows no toast, while copying is logged first and its toast
  // after it.
  EXPECT_EQ(services.log,
            (QStringList{"pin", "copy", "toast Copied to the clipboard|doc.on.clipboard.fill|1.8", "save as"}));
  QStringList menu;
  for (const QAction* action : bar().saveButton()->menu()->actions()) menu << action->text();
  EXPECT_EQ(menu, (QStringList{"Save", "Save As…"}));
  // Clicked only after the log was compared, so a plain save can't add to it. The button itself
  // saves at once, and the saved location on the item proves it.
  bar().saveButton()->click();
  EXPECT_TRUE(window->item()->savedURL);
  bar().shareButton()->click();
  // Sharing is handed the button that was clicked, as the widget to anchor to.
  EXPECT_EQ(services.shareAnchor, bar().shareButton());
}

TEST_F(EditorToolbarTest, DoneCopiesOnlyWithAfterCopyAndNeverToasts) {
  for (const bool afterCopy : {false, true}) {
    SCOPED_TRACE(afterCopy ? "after copy on" : "after copy off");
    prefs->setAfterCopy(afterCopy);
    // A fresh window for each round, opened after the preference is set; the one from the round
    // before has already been closed by Done.
    open();
    // The log belongs to the fixture, so without this the first round's "closed" would still be
    // there in the second.
    services.log.clear();
    // A known text to recognise: if it is still there after Done, nothing was copied.
    QApplication::clipboard()->setText(QStringLiteral("left alone"));
    // An edit, so the copy shows the edited capture.
    addBox(model(), {10, 10}, {60, 40}, RGBA::Red());
    bar().doneButton()->click();
    // Fatal, because `last()` must not be called on an empty list.
    ASSERT_FALSE(services.log.isEmpty());
    EXPECT_EQ(services.log.last(), QStringLiteral("closed"));
    EXPECT_EQ(services.log.filter(QStringLiteral("toast")), QStringList());
    if (!afterCopy) {
      EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("left alone"));
      continue;
    }
    // QImage counts pictures of different formats as unequal, so both sides are brought to the
    // same one before comparing.
    const QImage copied = clipboardPicture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, window->item()->renderedPicture().convertToFormat(QImage::Format_RGB32));
  }
}

// A toolbar whose window is gone: its window commands do nothing, the model's still run.
TEST(EditorToolbarWithoutWindow, RunsOnlyTheModelsCommands) {
  test::ScratchPreferences prefs;
  Editor editor(*prefs);
  // All the window's actions are left empty, so each click below has to cope with having nothing
  // to call.
  EditorToolbar bar(editor.model, EditorActions{});
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
           bar.pinButton(), bar.shareButton(), bar.saveButton(), bar.copyButton(), bar.doneButton()})
    button->click();
  bar.saveButton()->menu()->actions().at(1)->trigger();
  EXPECT_FALSE(editor.item->savedURL);
  // The ellipse isn't the starting tool, so this shows that the bar still reaches the model after
  // the clicks that did nothing.
  bar.toolButton(EditorTool::ellipse)->click();
  EXPECT_EQ(editor.model.tool(), EditorTool::ellipse);
}

}  // namespace
}  // namespace tovi
