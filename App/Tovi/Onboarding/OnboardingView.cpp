/*
 * Builds the three onboarding pages and the bar below them once, in the constructor, and from then
 * on updates the same widgets in place. Control runs in a circle: a click or toggle calls the
 * model, the model signals a real change, and a show function copies the model's value back into
 * the widgets. The builders fill the member pointers that the show functions dereference, so the
 * model's signals are connected and the first refresh is made only after all four builders have
 * run. Pages and shortcut rows are addressed by index, which ties their order to OnboardingStep
 * and shortcutActions.
 */
#include "Tovi/Onboarding/OnboardingView.h"

#include "Tovi/Icons/GlyphView.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Onboarding/OnboardingModel.h"
#include "Tovi/WhatsNew/WhereToviLives.h"
#include "Tovi/Widgets/KeycapsView.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "Tovi/Widgets/ToggleSwitch.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tovi {

namespace {

using Step = OnboardingModel::Step;
using Weight = FontCatalog::Weight;

// Has to equal the number of OnboardingStep values: PageDots takes both its width and its loop
// from it, so a page beyond this count would have no dot.
constexpr int stepCount = 3;
// The system's green, for the granted permission.
const QColor green(52, 199, 89);

QFont bold(double size) { return FontCatalog::systemFont(size, Weight::bold); }
QFont body() { return FontCatalog::systemFont(13, Weight::regular); }

// A filled dot per step, the model's current one in the accent colour.
class PageDots : public QWidget {
 public:
  static constexpr int side = 7, spacing = 6;

  // Three dots of 7 and two gaps of 6 make the widget 33 by 7 points. The step is not copied but
  // read from the model at each paint, so a step change needs an update() from outside, which
  // showStep() gives.
  PageDots(const OnboardingModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setFixedSize(stepCount * side + (stepCount - 1) * spacing, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int current = int(model_.step());
    for (int i = 0; i < stepCount; ++i) {
      QColor colour = i == current ? SettingsStyle::accent(*this) : SettingsStyle::secondary(*this);
      // The other dots keep 30 % of the alpha the secondary colour already has, so a translucent
      // theme colour gets fainter still instead of being set to a fixed alpha.
      if (i != current) colour.setAlphaF(colour.alphaF() * 0.3f);
      painter.setBrush(colour);
      // Dots start at 0, 13 and 26; the last one ends at 33, exactly the width set in the
      // constructor.
      painter.drawEllipse(QRectF(i * (side + spacing), 0, side, side));
    }
  }

 private:
  const OnboardingModel& model_;
};

// Hands back the label it was given, so a call can wrap the label's creation right inside
// addWidget().
QLabel* centred(QLabel* label) {
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

// A named symbol drawn `size` points high in `colour` onto `label`.
void setSymbol(QLabel* label, const QString& name, qreal size, const QColor& colour) {
  // The symbol is rendered for the label's pixel ratio and the pixmap is marked with the same
  // ratio below. Without that mark a symbol rendered for a ratio of 2 would be laid out at twice
  // its size in points.
  const qreal scale = label->devicePixelRatioF();
  QPixmap pixmap = QPixmap::fromImage(SymbolIcon::render(name, size, scale, colour));
  pixmap.setDevicePixelRatio(scale);
  label->setPixmap(pixmap);
  label->setFixedSize(int(size), int(size));
}

// A page: its content centred in the space over the bottom bar.
QVBoxLayout* pageLayout(QWidget* page, int spacing) {
  // Passing the page to the constructor installs the layout on it and gives the page its
  // ownership. The bottom margin is 0 because the bar below brings 20 points of its own. The
  // centring itself depends on the callers, which add a stretch before and after their content.
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(48, 40, 48, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

OnboardingView::OnboardingView(OnboardingModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  // The same numbers as OnboardingController::windowSize, written out a second time, so a change
  // of size concerns both places.
  setFixedSize(620, 580);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pages_ = new QStackedWidget(this);
  // The stack numbers its pages 0, 1 and 2 in the order they are added, and showStep() selects by
  // the step's integer value. Adding them in another order would show the wrong page for a step.
  pages_->addWidget(welcomePage());
  pages_->addWidget(permissionPage());
  pages_->addWidget(shortcutsPage());
  column->addWidget(pages_, 1);
  column->addWidget(bottomBar());

  // With this as the receiver or context, the connections end with the view, so a model that lives
  // longer does not call into a deleted one.
  connect(&model_, &OnboardingModel::stepChanged, this, &OnboardingView::showStep);
  connect(&model_, &OnboardingModel::grantedChanged, this, &OnboardingView::showGranted);
  connect(&model_, &OnboardingModel::standardKeysChanged, this, &OnboardingView::showStandardKeys);
  connect(&model_, &OnboardingModel::launchAtLoginChanged, this,
          [this] { launchAtLogin_->setChecked(model_.launchAtLogin()); });
  // The model signals only changes, so its starting values have to be fetched once here. Ticking
  // the box emits toggled, which calls setLaunchAtLogin() with the value the model already holds
  // and ends there.
  showStep();
  showGranted();
  showStandardKeys();
  launchAtLogin_->setChecked(model_.launchAtLogin());
}

QWidget* OnboardingView::currentPage() const { return pages_->currentWidget(); }
// Gives null for an index outside 0 to 2, as QStackedWidget::widget() does.
QWidget* OnboardingView::page(int index) const { return pages_->widget(index); }

QWidget* OnboardingView::welcomePage() {
  auto* page = new QWidget(this);
  QVBoxLayout* layout = pageLayout(page, 16);
  layout->addStretch(1);

  layout->addWidget(SettingsStyle::appIcon(112, page), 0, Qt::AlignHCenter);
  layout->addWidget(
      centred(SettingsStyle::label(tr("Welcome to Pictavo"), bold(30), SettingsStyle::primary(*this), page)));
  layout->addWidget(centred(SettingsStyle::label(
      tr("Screenshots and screen recordings, with an editor, text recognition and a searchable history. "
         "Everything happens on this computer."),
      FontCatalog::systemFont(20, Weight::regular), SettingsStyle::secondary(*this), page)));

  auto* features = new QWidget(page);
  auto* rows = new QVBoxLayout(features);
  rows->setContentsMargins(0, 8, 0, 0);
  rows->setSpacing(10);
  const std::pair<Glyph, QString> items[] = {
      {Glyph::area, tr("Capture an area, a window, the screen, or a long scrolling page")},
      {Glyph::arrow, tr("Mark it up: arrows, text, steps, blur, a background")},
      {Glyph::redact, tr("Hide e-mails, phone numbers and keys with one click")},
      {Glyph::record, tr("Record video or a GIF, with clicks and keystrokes")},
      {Glyph::history, tr("Find any capture by a word that was on it")},
  };
  for (const auto& [glyph, text] : items) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* view = new GlyphView(glyph, 18, features);
    view->setColor(SettingsStyle::accent(*this));
    // A fixed column of 22 points makes the five texts start at the same x, however wide each
    // glyph is drawn.
    view->setFixedWidth(22);
    row->addWidget(view);
    QLabel* label = SettingsStyle::label(text, body(), SettingsStyle::primary(*this), features);
    // Without wrapping, a label asks for the width of its whole text. The block is then as wide as
    // its longest row and is centred as one, with the rows aligned on the left.
    label->setWordWrap(false);
    row->addWidget(label, 1);
    rows->addLayout(row);
  }
  layout->addWidget(features, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return page;
}

// Creates both forms of the page, the granted line and the buttons with their help, and leaves the
// choice between them to showGranted(). symbolImage_ is still empty here and gets its picture
// there too.
QWidget* OnboardingView::permissionPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* layout = pageLayout(page, 16);
  layout->addStretch(1);

  symbolImage_ = new QLabel(page);
  layout->addWidget(symbolImage_, 0, Qt::AlignHCenter);
  layout->addWidget(centred(
      SettingsStyle::label(tr("Allow Screen Recording"), bold(26), SettingsStyle::primary(*this), page)));
  layout->addWidget(centred(SettingsStyle::label(
      tr("X11 asks no permission to see the screen: Pictavo may from the start. Pictavo looks only when you "
         "take a capture or record, and nothing leaves this computer."),
      body(), SettingsStyle::secondary(*this), page)));

  allowed_ = new QWidget(page);
  auto* allowedRow = new QHBoxLayout(allowed_);
  allowedRow->setContentsMargins(0, 0, 0, 0);
  allowedRow->setSpacing(6);
  auto* check = new QLabel(allowed_);
  setSymbol(check, QStringLiteral("checkmark.circle.fill"), 15, green);
  allowedRow->addWidget(check);
  allowedRow->addWidget(SettingsStyle::label(tr("Screen Recording is allowed"),
                                             FontCatalog::systemFont(13, Weight::semibold), green, allowed_));
  layout->addWidget(allowed_, 0, Qt::AlignHCenter);

  permissionButtons_ = new QWidget(page);
  auto* buttons = new QVBoxLayout(permissionButtons_);
  buttons->setContentsMargins(0, 0, 0, 0);
  buttons->setSpacing(10);
  allow_ = new QPushButton(tr("Allow Screen Recording"), permissionButtons_);
  SettingsStyle::makeProminent(*allow_);
  buttons->addWidget(allow_, 0, Qt::AlignHCenter);
  buttons->addWidget(centred(SettingsStyle::label(
      tr("Pictavo sees the screen through the X server of your desktop session. If it cannot reach it, start "
         "Pictavo from that session, or reopen it."),
      SettingsStyle::callout(), SettingsStyle::secondary(*this), permissionButtons_)));
  auto* pair = new QHBoxLayout;
  openSettings_ = new QPushButton(tr("Open Desktop Settings"), permissionButtons_);
  reopen_ = new QPushButton(tr("Reopen Pictavo"), permissionButtons_);
  pair->addStretch(1);
  pair->addWidget(openSettings_);
  pair->addWidget(reopen_);
  pair->addStretch(1);
  buttons->addLayout(pair);
  layout->addWidget(permissionButtons_);
  // Return stays with the primary button whatever has the focus on this page.
  for (QPushButton* button : {allow_, openSettings_, reopen_}) button->setAutoDefault(false);
  // These slots change nothing on the page themselves. When the permission arrives, the model's
  // poll notices it and emits grantedChanged, and only then does showGranted() swap the two forms.
  connect(allow_, &QPushButton::clicked, &model_, &OnboardingModel::requestPermission);
  connect(openSettings_, &QPushButton::clicked, &model_, &OnboardingModel::openPermissionSettings);
  connect(reopen_, &QPushButton::clicked, &model_, &OnboardingModel::relaunch);
  // Where the desktop has no such settings there is nothing for the button to open.
  openSettings_->setVisible(model_.hasPermissionSettings());
  layout->addStretch(1);
  return page;
}

QWidget* OnboardingView::shortcutsPage() {
  auto* page = new QWidget(this);
  QVBoxLayout* layout = pageLayout(page, 14);
  layout->addStretch(1);
  layout->addWidget(
      centred(SettingsStyle::label(tr("Your shortcuts"), bold(26), SettingsStyle::primary(*this), page)));

  auto* toggleRow = new QHBoxLayout;
  toggleRow->setSpacing(10);
  toggleRow->addStretch(1);
  QLabel* toggleLabel = SettingsStyle::label(tr("Use the standard screenshot keys for Pictavo"), body(),
                                             SettingsStyle::primary(*this), page);
  toggleLabel->setWordWrap(false);
  toggleRow->addWidget(toggleLabel);
  standardKeys_ = new ToggleSwitch(page);
  toggleRow->addWidget(standardKeys_);
  toggleRow->addStretch(1);
  layout->addLayout(toggleRow);
  // The circle closes in the model: its signal leads to showStandardKeys(), which sets this switch
  // again, and setStandardKeys() ignores a value it already has.
  connect(standardKeys_, &ToggleSwitch::toggled, &model_, &OnboardingModel::setStandardKeys);

  keysText_ = centred(SettingsStyle::label(QString(), SettingsStyle::callout(), SettingsStyle::secondary(*this), page));
  layout->addWidget(keysText_);

  auto* table = new QWidget(page);
  // Each "at most" width is less than the page's: the block takes it, centred.
  table->setFixedWidth(380);
  auto* rows = new QVBoxLayout(table);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(6);
  // The caps are appended in the order of shortcutActions, so caps_[i] belongs to
  // shortcutActions[i]; showStandardKeys() relies on this pairing.
  for (const HotkeyAction action : shortcutActions) {
    auto* row = new QHBoxLayout;
    row->addWidget(SettingsStyle::label(title(action), body(), SettingsStyle::primary(*this), table), 1);
    // No combination yet: the first showStandardKeys(), called from the constructor, fills it in.
    auto* caps = new KeycapsView(std::nullopt, table);
    caps_ << caps;
    row->addWidget(caps);
    rows->addLayout(row);
  }
  layout->addWidget(table, 0, Qt::AlignHCenter);

  launchAtLogin_ = new QCheckBox(tr("Open Pictavo at login"), page);
  launchAtLogin_->setFont(body());
  // Ticking the box only records the choice in the model. The desktop's login item is not touched
  // before finish().
  connect(launchAtLogin_, &QCheckBox::toggled, &model_, &OnboardingModel::setLaunchAtLogin);
  auto* loginRow = new QVBoxLayout;
  loginRow->setContentsMargins(0, 2, 0, 0);
  loginRow->addWidget(launchAtLogin_, 0, Qt::AlignHCenter);
  layout->addLayout(loginRow);

  // This gets the shortcuts in force, while the caps above preview what the switch would bring.
  where_ = new WhereToviLives(model_.shortcuts(), page);
  where_->setFixedWidth(440);
  // Between stretches rather than aligned, so its wrapped text gets the height it needs.
  auto* whereRow = new QHBoxLayout;
  whereRow->addStretch(1);
  whereRow->addWidget(where_);
  whereRow->addStretch(1);
  layout->addLayout(whereRow);
  layout->addStretch(1);
  return page;
}

// The bar stands outside the stack, so the same dots and buttons serve all three pages, and
// showStep() adapts them.
QWidget* OnboardingView::bottomBar() {
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(20, 20, 20, 20);
  dots_ = new PageDots(model_, bar);
  row->addWidget(dots_);
  row->addStretch(1);
  back_ = new QPushButton(tr("Back"), bar);
  // In a dialog, an auto-default button takes over Return while it has the focus. With this off,
  // Return goes on pressing the primary button even when Back is focused.
  back_->setAutoDefault(false);
  row->addWidget(back_);
  primary_ = new QPushButton(bar);
  primary_->setDefault(true);
  SettingsStyle::makeProminent(*primary_);
  row->addWidget(primary_);
  connect(back_, &QPushButton::clicked, &model_, &OnboardingModel::back);
  // No separate finish button is needed, since next() calls finish() on the last page.
  connect(primary_, &QPushButton::clicked, &model_, &OnboardingModel::next);
  return bar;
}

void OnboardingView::showStep() {
  const Step step = model_.step();
  pages_->setCurrentIndex(int(step));
  dots_->update();
  // back() does nothing on the first page, so its button is hidden there. The stretch in front of
  // it keeps the primary button at the right end all the same.
  back_->setVisible(step != Step::welcome);
  primary_->setText(step == Step::shortcuts ? tr("Start Using Pictavo") : tr("Continue"));
}

// Works in both directions: if the poll finds the permission gone again, the buttons and the
// accent-coloured symbol come back.
void OnboardingView::showGranted() {
  const bool granted = model_.granted();
  if (granted) {
    setSymbol(symbolImage_, QStringLiteral("checkmark.seal.fill"), 54, green);
  } else {
    setSymbol(symbolImage_, QStringLiteral("rectangle.dashed.badge.record"), 54, SettingsStyle::accent(*this));
  }
  allowed_->setVisible(granted);
  permissionButtons_->setVisible(!granted);
}

void OnboardingView::showStandardKeys() {
  const bool on = model_.standardKeys();
  standardKeys_->setChecked(on);
  keysText_->setText(on ? tr("Pictavo takes Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5. Turn this off any time "
                             "in Settings to give them back.")
                        : tr("Pictavo uses its own keys and leaves Ctrl+Shift+3, Ctrl+Shift+4 and Ctrl+Shift+5 "
                             "to other programs."));
  // What the keys will be once finished, from the built-in tables: recorded ones do not count.
  for (int i = 0; i < caps_.size(); ++i) {
    // The cast is there because QList counts with a signed size and std::array with an unsigned
    // one. The index stays in range because caps_ got one entry per action.
    const HotkeyAction action = shortcutActions[std::size_t(i)];
    caps_[i]->setCombo(on ? standardCombo(action) : defaultCombo(action));
  }
}

}  // namespace tovi
