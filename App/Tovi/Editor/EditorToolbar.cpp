/*
 * Builds the editor's bar, with a row of tools and style controls, a row of commands and a row for
 * the text style, and keeps it in step with the model. Control runs in a circle: a click calls the
 * model or one of the window's actions, the model signals what changed, and showModel() sets the
 * widgets from the model again. The widgets hold no state of their own that counts. showModel()
 * ends by fitting the rows to the width and then showing or hiding the background pop-up, in that
 * order, because each step depends on what the one before left visible. The constructor makes
 * every widget before it calls showModel() for the first time.
 */
#include "Tovi/Editor/EditorToolbar.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Editor/BackgroundControls.h"
#include "Tovi/Editor/ColorSwatch.h"
#include "Tovi/Editor/EditorModel.h"
#include "Tovi/Editor/TextStyleBar.h"
#include "Tovi/Icons/GlyphImages.h"
#include "Tovi/Icons/GlyphView.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace tovi {

namespace {

constexpr QSize toolButtonSize{30, 26};
constexpr qreal toolGlyphSize = 17;
constexpr qreal commandGlyphSize = 15;
constexpr qreal swatchSide = 16;
constexpr int dividerHeight = 22;
constexpr int sizePickerWidth = 92;
constexpr int edgePadding = 12;
constexpr int panelMargin = 16;
constexpr qreal dimmedOpacity = 0.4;

// A tool's button: its glyph, on an accent plate and in the accent colour while checked,
// that is while it is the current tool. A click asks the model for the tool and never
// flips the state by itself.
class ToolButton final : public QToolButton {
 public:
  ToolButton(EditorTool tool, QWidget* parent)
      : QToolButton(parent), glyph_(new GlyphView(glyph(tool), toolGlyphSize, this)) {
    setAutoRaise(true);
    setCheckable(true);
    setFixedSize(toolButtonSize);
    // The arrow tool reads "Arrow (A)".
    setToolTip(QStringLiteral("%1 (%2)").arg(title(tool), key(tool).toUpper()));
    setFocusPolicy(Qt::NoFocus);
    // The glyph lies on top of the button, so mouse events have to pass through it for the button
    // to see clicks and hovering.
    glyph_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glyph_, 0, Qt::AlignCenter);
  }

  QSize sizeHint() const override { return toolButtonSize; }

  // Called for every tool button on each showModel(), which is what moves the plate from the old
  // tool to the new one. A button that is not current hands its glyph no colour.
  void setCurrent(bool current) {
    setChecked(current);
    glyph_->setColor(current ? std::optional(SettingsStyle::accent(*this)) : std::nullopt);
  }

 protected:
  // Qt calls this on a click, and the default would flip the checked state. A click on the current
  // tool would then uncheck it, and since the model signals only a changed tool, nothing would
  // check it again.
  void nextCheckState() override {}

  void paintEvent(QPaintEvent*) override {
    QStylePainter painter(this);
    if (isChecked()) {
      painter.setRenderHint(QPainter::Antialiasing);
      QColor plate = SettingsStyle::accent(*this);
      plate.setAlphaF(0.22f);
      painter.fillPath(SettingsStyle::rounded(rect(), 6), plate);
    }
    // The hover panel only: the plate shows the current tool, not a pressed look.
    QStyleOptionToolButton option;
    // The button has no icon or text of its own, so the style draws just the panel; the glyph is a
    // child widget and is painted after this.
    initStyleOption(&option);
    option.state &= ~QStyle::State_On;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
  }

 private:
  GlyphView* glyph_;
};

// The background panel's pop-up: a click outside closes it and reports that. A click on the
// button that opened it only closes it, so that button does not open it again at once.
class BackgroundPopup final : public QWidget {
 public:
  // The anchor is the button the pop-up hangs from and also its parent, so the pop-up is destroyed
  // with it and the pointer stays valid for the pop-up's life.
  BackgroundPopup(EditorModel& model, QWidget* anchor, std::function<void()> closed)
      : QWidget(anchor, Qt::Popup), anchor_(anchor), closed_(std::move(closed)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(panelMargin, panelMargin, panelMargin, panelMargin);
    layout->addWidget(new BackgroundControls(model, this));
  }

 protected:
  void showEvent(QShowEvent* event) override {
    // Undoes what a press on the anchor set the last time, so that the next click outside is
    // passed on to the widget under it again.
    setAttribute(Qt::WA_NoMouseReplay, false);
    QWidget::showEvent(event);
  }
  // Runs however the pop-up came to be hidden, by a click outside or by showBackgroundPanel().
  // Choosing the crop tool therefore also resets the model's shown flag, and leaving crop does not
  // bring the panel back.
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    closed_();
  }
  void mousePressEvent(QMouseEvent* event) override {
    // An open pop-up receives presses made outside it too, so the position is converted to the
    // anchor's coordinates by way of the screen.
    const QPoint onAnchor = anchor_->mapFromGlobal(event->globalPosition().toPoint());
    // This has to be set before the base handler closes the pop-up. Closing sets the model's flag
    // to false; if Qt then replayed the press to the anchor, its click would toggle the flag back
    // to true and the panel would open again.
    if (anchor_->rect().contains(onAnchor)) setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
  }

 private:
  QWidget* anchor_;
  std::function<void()> closed_;
};

// Installs the layout on `owner`, which then owns it; widgets added to the layout become children
// of `owner`, whatever parent they were made with.
QHBoxLayout* row(QWidget* owner, int spacing, QMargins margins) {
  auto* layout = new QHBoxLayout(owner);
  layout->setSpacing(spacing);
  layout->setContentsMargins(margins);
  return layout;
}

// Made without a parent; the layout it is added to gives it one.
QFrame* verticalDivider() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setFixedHeight(dividerHeight);
  return line;
}

// The given width counts towards the row's size hint, which fitRows() measures. An expanding
// spacer grows beyond it and may also shrink below it when the row is squeezed.
QSpacerItem* flexibleSpace(int minimum) {
  return new QSpacerItem(minimum, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QToolButton* symbolButton(const QString& symbol, const QString& toolTip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(SymbolIcon::image(symbol, toolGlyphSize));
  button->setToolTip(toolTip);
  // Like the other buttons made here, it takes no focus, so a click leaves the keyboard focus
  // where it was.
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QPushButton* commandButton(const QString& text, Glyph glyph, const QString& toolTip, QWidget* parent) {
  auto* button = new QPushButton(GlyphImages::image(glyph, commandGlyphSize), text, parent);
  button->setToolTip(toolTip);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QPushButton* textButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QToolButton* glyphButton(Glyph glyph, const QString& toolTip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(GlyphImages::image(glyph, commandGlyphSize));
  button->setToolTip(toolTip);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

// The tools whose style controls style nothing unless a mark is selected.
bool stylesNothing(EditorTool tool) {
  // The magnifier is the one effect tool that is not listed, so its controls are never dimmed. A
  // tool added to the enum counts as styled unless it is named here.
  switch (tool) {
    case EditorTool::select:
    case EditorTool::blur:
    case EditorTool::pixelate:
    case EditorTool::spotlight:
    case EditorTool::crop:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The order is that of the row and of the More Tools menu, and fitRows() takes tools out of the
// row from the end of both lists joined.
const std::vector<EditorTool>& EditorToolbar::drawingTools() {
  static const std::vector<EditorTool> tools{EditorTool::select,    EditorTool::arrow,     EditorTool::line,
                                             EditorTool::rectangle, EditorTool::ellipse,   EditorTool::text,
                                             EditorTool::highlighter, EditorTool::pen,     EditorTool::counter};
  return tools;
}

// Together with drawingTools() this must name every tool once: 9 and 5 make the 14 of the enum.
// fitRows() looks the current tool up in tools_ with at(), which throws for a tool that has no
// button.
const std::vector<EditorTool>& EditorToolbar::effectTools() {
  static const std::vector<EditorTool> tools{EditorTool::blur, EditorTool::pixelate, EditorTool::magnifier,
                                             EditorTool::spotlight, EditorTool::crop};
  return tools;
}

EditorToolbar::EditorToolbar(EditorModel& model, EditorActions actions, QWidget* parent)
    : QWidget(parent), model_(model), actions_(std::move(actions)) {
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  // As tall as its rows, which keep their height whatever the tool: the canvas below
  // never moves because a tool was chosen.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);

  toolRow_ = new QWidget(this);
  QWidget* const toolRow = toolRow_;
  auto* tools = row(toolRow, 10, {edgePadding, 6, edgePadding, 6});
  tools->addWidget(toolGroup(drawingTools()));
  tools->addWidget(verticalDivider());
  QWidget* const effects = toolGroup(effectTools());
  // The More Tools button sits in the effects group, right after the crop tool, so it appears
  // where the first hidden tools were. While hidden it takes no room.
  effects->layout()->addWidget(makeMoreTools(effects));
  tools->addWidget(effects);
  tools->addWidget(verticalDivider());
  tools->addWidget(makeStyleControls());
  tools->addSpacerItem(flexibleSpace(8));
  undo_ = symbolButton(QStringLiteral("arrow.uturn.backward"), tr("Undo"), toolRow);
  undo_->setAutoRaise(true);
  connect(undo_, &QToolButton::clicked, &model_, &EditorModel::undo);
  tools->addWidget(undo_);
  redo_ = symbolButton(QStringLiteral("arrow.uturn.forward"), tr("Redo"), toolRow);
  redo_->setAutoRaise(true);
  connect(redo_, &QToolButton::clicked, &model_, &EditorModel::redo);
  tools->addWidget(redo_);
  rows->addWidget(toolRow);

  actionRow_ = new QWidget(this);
  QWidget* const actionRow = actionRow_;
  auto* commands = row(actionRow, 8, {edgePadding, 0, edgePadding, 8});
  // The groups keep their buttons at their natural widths; the room left goes to the space between.
  for (QWidget* group : {makeCaptureCommands(), makeCropBar()}) {
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    commands->addWidget(group);
  }
  commands->addSpacerItem(flexibleSpace(8));
  commands->addWidget(makeOutputCommands());
  rows->addWidget(actionRow);

  // The row keeps its room while the bar is hidden, so the bar's height is the same for every tool.
  auto* textRow = new QWidget(this);
  auto* text = row(textRow, 6, {edgePadding, 0, edgePadding, 8});
  textRow_ = new TextStyleBar(model_, textRow);
  QSizePolicy keepsRoom = textRow_->sizePolicy();
  keepsRoom.setRetainSizeWhenHidden(true);
  textRow_->setSizePolicy(keepsRoom);
  text->addWidget(textRow_);
  text->addStretch();
  rows->addWidget(textRow);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  rows->addWidget(divider);

  // Watches the style button and each parent up to, but not including, the toolbar, because a move
  // of a parent shifts the button on screen without any event for the button itself. This has to
  // come after the rows are put together: adding the command group to its row is what makes the
  // row its parent.
  for (QWidget* holder = backgroundStyle_; holder != this; holder = holder->parentWidget())
    holder->installEventFilter(this);
  // The pop-up may hide while the window takes its children down, after the model.
  popup_ = new BackgroundPopup(model_, backgroundStyle_, [model = QPointer<EditorModel>(&model_)] {
    // The weak pointer makes a late hide do nothing once the model is gone.
    if (model) model->setBackgroundPanelShown(false);
  });

  // These signals all carry one bool, so their pointers share a type and fit in one list; the ones
  // below carry other types and are connected singly.
  for (const auto signal : {&EditorModel::canUndoChanged, &EditorModel::canRedoChanged, &EditorModel::filledChanged,
                            &EditorModel::smartPenChanged, &EditorModel::backgroundPanelShownChanged,
                            &EditorModel::busyChanged})
    connect(&model_, signal, this, &EditorToolbar::showModel);
  // A document change can alter whether there is a background and whether the selected id still
  // names a mark. It also arrives for each live edit of a drag, so showModel() runs often and has
  // to stay quick.
  connect(&model_, &EditorModel::documentChanged, this, &EditorToolbar::showModel);
  connect(&model_, &EditorModel::toolChanged, this, &EditorToolbar::showModel);
  connect(&model_, &EditorModel::colorChanged, this, &EditorToolbar::showModel);
  connect(&model_, &EditorModel::sizeChanged, this, &EditorToolbar::showModel);
  connect(&model_, &EditorModel::selectedIDChanged, this, &EditorToolbar::showModel);
  // Signals tell only of later changes, so the starting state is shown by hand.
  showModel();
}

// Makes one button per tool, in list order, and records it in tools_, through which showModel()
// and fitRows() reach it later.
QWidget* EditorToolbar::toolGroup(const std::vector<EditorTool>& tools) {
  auto* group = new QWidget(this);
  auto* layout = row(group, 2, {});
  for (const EditorTool tool : tools) {
    auto* button = new ToolButton(tool, group);
    // With the model as context the connection ends when the model is destroyed, so the lambda
    // never uses a dead model. The other lambdas that call the model are connected the same way.
    connect(button, &QToolButton::clicked, &model_, [this, tool] { model_.setTool(tool); });
    layout->addWidget(button);
    tools_.emplace(tool, button);
  }
  return group;
}

// Makes the button that stands in for the tools without room in the row. It starts hidden;
// fitRows() decides when it shows, which entries it offers and whether it is lit.
QToolButton* EditorToolbar::makeMoreTools(QWidget* parent) {
  moreTools_ = new QToolButton(parent);
  moreTools_->setIcon(GlyphImages::image(Glyph::more, toolGlyphSize));
  moreTools_->setToolTip(tr("More Tools"));
  moreTools_->setAutoRaise(true);
  moreTools_->setCheckable(true);
  moreTools_->setFocusPolicy(Qt::NoFocus);
  moreTools_->setPopupMode(QToolButton::InstantPopup);
  moreTools_->setFixedSize(toolButtonSize);
  auto* menu = new QMenu(moreTools_);
  // The menu gets an entry for every tool, select included, and fitRows() shows just those whose
  // button is hidden. The menu thus never has to be rebuilt when the width changes.
  for (const auto& group : {drawingTools(), effectTools()})
    for (const EditorTool tool : group) {
      QAction* action = menu->addAction(GlyphImages::image(glyph(tool), toolGlyphSize),
                                        QStringLiteral("%1 (%2)").arg(title(tool), key(tool).toUpper()));
      action->setCheckable(true);
      connect(action, &QAction::triggered, &model_, [this, tool] { model_.setTool(tool); });
      moreToolsActions_.emplace(tool, action);
    }
  moreTools_->setMenu(menu);
  moreTools_->hide();
  return moreTools_;
}

QWidget* EditorToolbar::makeStyleControls() {
  style_ = new QWidget(this);
  // Dimming only changes the look; the controls stay usable.
  style_->setGraphicsEffect(new QGraphicsOpacityEffect(style_));
  auto* layout = row(style_, 6, {});
  for (const RGBA& colour : RGBA::palette()) {
    auto* swatch = new ColorSwatch(colour, swatchSide, colour.hexString(), style_);
    // The lambda holds its own copy of the colour, as the loop's reference does not outlive the
    // loop.
    connect(swatch, &QAbstractButton::clicked, &model_, [this, colour] { model_.setColor(colour); });
    layout->addWidget(swatch);
    swatches_.push_back(swatch);
  }

  size_ = new QComboBox(style_);
  for (const StrokeSize size : allStrokeSizes) size_->addItem(title(size));
  // Never narrower than the longest size's name, so none is cut short.
  size_->setMinimumWidth(sizePickerWidth);
  size_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  size_->setToolTip(tr("Stroke and text size"));
  size_->setFocusPolicy(Qt::NoFocus);
  // The signal `activated` comes only from the user's choice, not from setCurrentIndex().
  // Otherwise showModel() would write the size back into the model, and setting a size restyles
  // the selected mark. The index is the item's place in allStrokeSizes, because the items were
  // added in that order.
  connect(size_, &QComboBox::activated, &model_,
          [this](int index) { model_.setSize(allStrokeSizes[std::size_t(index)]); });
  layout->addWidget(size_);

  fill_ = new QToolButton(style_);
  fill_->setCheckable(true);
  fill_->setToolTip(tr("Filled shapes"));
  fill_->setFocusPolicy(Qt::NoFocus);
  // The signal `clicked` is not sent by setChecked(), so showModel() can set the button without
  // calling the model back.
  connect(fill_, &QToolButton::clicked, &model_, [this](bool on) { model_.setFilled(on); });
  layout->addWidget(fill_);

  smartPen_ = new QToolButton(style_);
  smartPen_->setCheckable(true);
  smartPen_->setIcon(GlyphImages::image(Glyph::smartPen, 16));
  smartPen_->setToolTip(tr("Smart pen: smooths your strokes and turns rough lines, arrows, circles, boxes and ticks "
                           "into clean shapes (hold still at the end to snap)"));
  smartPen_->setFocusPolicy(Qt::NoFocus);
  connect(smartPen_, &QToolButton::clicked, &model_, [this](bool on) { model_.setSmartPen(on); });
  layout->addWidget(smartPen_);
  return style_;
}

QWidget* EditorToolbar::makeCaptureCommands() {
  captureCommands_ = new QWidget(this);
  auto* layout = row(captureCommands_, 8, {});
  hideSensitive_ =
      commandButton(tr("Hide Sensitive Data"), Glyph::redact,
                    tr("Find e-mails, phone numbers, card numbers and keys on the capture and pixelate them"),
                    captureCommands_);
  // While the scan runs the model is busy, and showModel() keeps this button disabled until it is
  // done.
  connect(hideSensitive_, &QPushButton::clicked, &model_, &EditorModel::hideSensitive);
  layout->addWidget(hideSensitive_);
  copyText_ = commandButton(tr("Copy Text"), Glyph::captureText, QString(), captureCommands_);
  connect(copyText_, &QPushButton::clicked, &model_, &EditorModel::copyText);
  layout->addWidget(copyText_);
  background_ = commandButton(tr("Background"), Glyph::backdrop, tr("Put the capture on a background, for sharing"),
                              captureCommands_);
  background_->setCheckable(true);
  // The button has already flipped when this runs, so `on` is the new state. One click adds the
  // background and opens its panel, or removes both. The panel needs both flags, so it opens on
  // the second call.
  connect(background_, &QPushButton::clicked, &model_, [this](bool on) {
    model_.setBackgroundOn(on);
    model_.setBackgroundPanelShown(on);
  });
  layout->addWidget(background_);
  backgroundStyle_ = symbolButton(QStringLiteral("slider.horizontal.3"), tr("Background style"), captureCommands_);
  // When the panel is open, the press that would land here is swallowed by the pop-up, which
  // closes itself; this click therefore mostly opens it.
  connect(backgroundStyle_, &QToolButton::clicked, &model_,
          [this] { model_.setBackgroundPanelShown(!model_.backgroundPanelShown()); });
  layout->addWidget(backgroundStyle_);
  return captureCommands_;
}

// Takes the place of the capture commands while the crop tool is chosen; showModel() swaps the
// two. The buttons change only the proposal until Apply Crop commits it.
QWidget* EditorToolbar::makeCropBar() {
  cropBar_ = new QWidget(this);
  auto* layout = row(cropBar_, 8, {});
  cropHint_ = new QLabel(tr("Drag to choose what to keep"), cropBar_);
  // The palette's placeholder colour is its text at half strength: the secondary style.
  cropHint_->setForegroundRole(QPalette::PlaceholderText);
  layout->addWidget(cropHint_);
  trim_ = textButton(tr("Trim Edges"), cropBar_);
  trim_->setToolTip(tr("Remove borders of one flat colour"));
  connect(trim_, &QPushButton::clicked, &model_, &EditorModel::trimEdges);
  layout->addWidget(trim_);
  reset_ = textButton(tr("Reset"), cropBar_);
  connect(reset_, &QPushButton::clicked, &model_, [this] {
    // Always the whole image, whatever the document's crop.
    const QImage& original = model_.item()->original;
    // A capture of 1600 x 900 pixels gives the proposal 0, 0, 1600, 900. Applying one that covers
    // the whole image removes the crop.
    model_.setCropDraft(Rect{0, 0, double(original.width()), double(original.height())});
    // Setting the proposal does not call onChange by itself, and the window redraws its canvas
    // there.
    model_.callOnChange();
  });
  layout->addWidget(reset_);
  cancel_ = textButton(tr("Cancel"), cropBar_);
  // Leaving the crop tool drops the proposal, so the document keeps the crop it had.
  connect(cancel_, &QPushButton::clicked, &model_, [this] { model_.setTool(EditorTool::select); });
  layout->addWidget(cancel_);
  applyCrop_ = textButton(tr("Apply Crop"), cropBar_);
  SettingsStyle::makeProminent(*applyCrop_);
  connect(applyCrop_, &QPushButton::clicked, &model_, &EditorModel::applyCrop);
  layout->addWidget(applyCrop_);
  return cropBar_;
}

// These buttons call the window's actions rather than the model, so the lambdas use the toolbar
// itself as context.
QWidget* EditorToolbar::makeOutputCommands() {
  auto* output = new QWidget(this);
  auto* layout = row(output, 8, {});
  pin_ = glyphButton(Glyph::pin, tr("Pin to Screen"), output);
  connect(pin_, &QToolButton::clicked, this, [this] { actions_.pin(); });
  layout->addWidget(pin_);
  share_ = glyphButton(Glyph::share, tr("Share"), output);
  // Records the share button for the code behind the actions. The anchor is dereferenced here, so
  // it must be set before the toolbar is made.
  actions_.shareAnchor->view = share_;
  connect(share_, &QToolButton::clicked, this, [this] { actions_.share(); });
  layout->addWidget(share_);

  save_ = new QToolButton(output);
  save_->setText(tr("Save"));
  // The main part of the button saves at once; the arrow beside it opens the menu with both ways
  // to save.
  save_->setPopupMode(QToolButton::MenuButtonPopup);
  save_->setFocusPolicy(Qt::NoFocus);
  auto* menu = new QMenu(save_);
  connect(menu->addAction(tr("Save")), &QAction::triggered, this, [this] { actions_.save(); });
  connect(menu->addAction(tr("Save As…")), &QAction::triggered, this, [this] { actions_.saveAs(); });
  save_->setMenu(menu);
  connect(save_, &QToolButton::clicked, this, [this] { actions_.save(); });
  layout->addWidget(save_);

  copy_ = textButton(tr("Copy"), output);
  connect(copy_, &QPushButton::clicked, this, [this] { actions_.copy(); });
  layout->addWidget(copy_);
  done_ = textButton(tr("Done"), output);
  SettingsStyle::makeProminent(*done_);
  // On macOS Qt::CTRL stands for the Command key.
  done_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  connect(done_, &QPushButton::clicked, this, [this] { actions_.done(); });
  layout->addWidget(done_);
  return output;
}

// The cast relies on makeStyleControls() having installed an opacity effect on this widget;
// another kind of effect there would break it here and in showModel().
qreal EditorToolbar::styleOpacity() const {
  return static_cast<QGraphicsOpacityEffect*>(style_->graphicsEffect())->opacity();
}

// Sets everything from the model and writes nothing back. It may be called at any time and as
// often as needed. The visibility of the groups and of the smart pen is settled before fitRows(),
// because that measures what is shown.
void EditorToolbar::showModel() {
  const EditorTool current = model_.tool();
  for (const auto& [tool, button] : tools_) static_cast<ToolButton*>(button)->setCurrent(tool == current);

  // With the select tool and no mark selected the controls are drawn at 0.4; selecting a mark
  // brings them to 1.0, since they now restyle it. An id that names no mark counts as no
  // selection.
  static_cast<QGraphicsOpacityEffect*>(style_->graphicsEffect())
      ->setOpacity(stylesNothing(current) && !model_.selected() ? dimmedOpacity : 1.0);
  // A colour from outside the palette matches none of the swatches.
  for (ColorSwatch* swatch : swatches_) swatch->setChecked(swatch->colour() == model_.color());
  size_->setCurrentIndex(int(std::find(allStrokeSizes.begin(), allStrokeSizes.end(), model_.size()) -
                             allStrokeSizes.begin()));
  fill_->setChecked(model_.filled());
  fill_->setIcon(SymbolIcon::image(model_.filled() ? QStringLiteral("square.fill") : QStringLiteral("square"),
                                   toolGlyphSize));
  smartPen_->setVisible(current == EditorTool::pen);
  smartPen_->setChecked(model_.smartPen());
  undo_->setEnabled(model_.canUndo());
  redo_->setEnabled(model_.canRedo());

  const bool cropping = current == EditorTool::crop;
  // Exactly one of the two groups shows at a time, in the same place in the row.
  captureCommands_->setVisible(!cropping);
  cropBar_->setVisible(cropping);
  hideSensitive_->setEnabled(!model_.busy());
  background_->setChecked(model_.backgroundOn());
  backgroundStyle_->setVisible(model_.backgroundOn());

  textRow_->setVisible(model_.showsTextBar());
  fitRows();
  showBackgroundPanel();
}

void EditorToolbar::fitRows() {
  // Tools go into the More Tools menu from the end of the row, as many as the room needs;
  // the crop bar's hint goes before any of its buttons would be squeezed.
  for (const auto& [tool, button] : tools_) button->setHidden(false);
  // Each run starts from the full row and takes away again, so a bar that has grown wider gets its
  // tools back.
  moreTools_->setHidden(true);
  cropHint_->setHidden(false);
  const int room = width();
  // The width a row asks for with what is shown now: the hints its layouts keep are
  // forgotten first, down to each group's.
  auto needs = [](QWidget* row) {
    // Hiding a button only posts a layout request that is handled later. Without this, the next
    // measurement in the same loop could still count the hidden button through a group's cached
    // hint.
    for (QWidget* part : row->findChildren<QWidget*>())
      if (part->layout()) part->updateGeometry();
    row->layout()->invalidate();
    return row->sizeHint().width();
  };
  // If the row is still too wide with only the select tool left, the loop ends there and the row
  // stays too wide.
  std::vector<EditorTool> last = drawingTools();
  last.insert(last.end(), effectTools().begin(), effectTools().end());
  // The select tool stays in the row.
  for (auto tool = last.rbegin(); tool + 1 != last.rend() && needs(toolRow_) > room; ++tool) {
    // The first round also brings in the More Tools button, which the next measurement counts. In
    // a row 20 pixels too wide, hiding crop frees 30 + 2, but More Tools takes as much, so
    // spotlight goes too and the row fits.
    tools_.at(*tool)->setHidden(true);
    moreTools_->setHidden(false);
  }
  if (model_.tool() == EditorTool::crop && needs(actionRow_) > room) cropHint_->setHidden(true);

  const EditorTool current = model_.tool();
  for (const auto& [tool, action] : moreToolsActions_) {
    // isHidden() tells whether the button itself was hidden. isVisible() would also be false for
    // every button before the window is shown, and the menu would then offer all the tools.
    action->setVisible(tools_.at(tool)->isHidden());
    action->setChecked(tool == current);
  }
  // Lit while the tool in use is one it holds.
  moreTools_->setChecked(tools_.at(current)->isHidden());
}

void EditorToolbar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The width changes without any signal from the model, so the rows are fitted here as well.
  fitRows();
}

void EditorToolbar::showBackgroundPanel() {
  // It hangs below the style button, which shows only with a background and not while cropping.
  const bool shown =
      model_.backgroundPanelShown() && model_.backgroundOn() && model_.tool() != EditorTool::crop;
  // Every model change ends here, so an open pop-up has to be left alone, and hiding one must not
  // be repeated.
  if (shown == popup_->isVisible()) return;
  if (!shown) {
    popup_->hide();
    return;
  }
  // The size comes first because placePopup() centres the pop-up by its width.
  popup_->adjustSize();
  placePopup();
  popup_->show();
}

// Centres the pop-up under the style button in screen coordinates. A button 30 wide whose left
// edge is at 500 has its middle at 515, so a pop-up 300 wide starts at 365.
void EditorToolbar::placePopup() {
  const QPoint below =
      backgroundStyle_->mapToGlobal(QPoint(backgroundStyle_->width() / 2, backgroundStyle_->height()));
  popup_->move(below.x() - popup_->width() / 2, below.y());
}

bool EditorToolbar::eventFilter(QObject* watched, QEvent* event) {
  // A style button that has just appeared settles in its row after the pop-up opened.
  if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && popup_ && popup_->isVisible())
    placePopup();
  // The event is only observed and goes on to the watched widget as usual.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tovi
