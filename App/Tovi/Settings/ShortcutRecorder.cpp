#include "Tovi/Settings/ShortcutRecorder.h"

#include "Tovi/Common/HotkeyCenter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Widgets/KeycapsView.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Model/RawValue.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace tovi {

namespace {

constexpr std::uint32_t deleteKey = 51;
constexpr std::uint32_t forwardDeleteKey = 117;
constexpr std::uint32_t escapeKey = 53;

// Modifier keys are held around a shortcut's key, never a shortcut themselves.
bool isModifierKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
      return true;
    default:
      return false;
  }
}

}  // namespace

ShortcutRecorder::Outcome ShortcutRecorder::handle(std::optional<std::uint32_t> keyCode,
                                                   std::uint32_t modifiers, HotkeyAction action,
                                                   Preferences& prefs,
                                                   const std::function<bool(const KeyCombo&)>& probe) {
  if (keyCode == deleteKey || keyCode == forwardDeleteKey) {
    prefs.setCombo(std::nullopt, action);
    return Cleared{};
  }
  if (keyCode == escapeKey) return Cancelled{};
  const KeyCombo candidate{keyCode.value_or(0), modifiers};
  if (!keyCode || !candidate.isValid()) return Rejected{tr("Add Ctrl, Alt or Super")};
  for (const HotkeyAction other : allCases<HotkeyAction>()) {
    if (other != action && prefs.combo(other) == candidate)
      return Rejected{tr("Used by “%1”").arg(title(other))};
  }
  // The application's own keys are let go while listening: a refusal is another program's.
  if (!probe(candidate)) return Rejected{tr("Taken by another app")};
  prefs.setCombo(candidate, action);
  return Accepted{candidate};
}

std::optional<KeyCombo> ShortcutRecorder::currentDefault(HotkeyAction action, const Preferences& prefs) {
  return prefs.useStandardKeys() ? standardCombo(action) : defaultCombo(action);
}

ShortcutRecorder::ShortcutRecorder(HotkeyAction action, Preferences& prefs, Services services,
                                   QWidget* parent)
    : QWidget(parent), action_(action), prefs_(prefs), services_(std::move(services)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);

  auto* button = new QPushButton(this);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumSize(minimumButtonSize);
  button->setToolTip(tr("Click, then press the new shortcut. Delete clears it, Esc keeps it."));
  auto* label = new QHBoxLayout(button);
  label->setContentsMargins(4, 0, 4, 0);
  keycaps_ = new KeycapsView(std::nullopt, button);
  prompt_ = new QLabel(tr("Press keys…"), button);
  prompt_->setFont(FontCatalog::systemFont(12, FontCatalog::Weight::medium));
  QPalette promptPalette = prompt_->palette();
  promptPalette.setColor(QPalette::WindowText, SettingsStyle::accent(*this));
  prompt_->setPalette(promptPalette);
  // Inside the button a label would take the button's text colour.
  prompt_->setForegroundRole(QPalette::WindowText);
  prompt_->hide();
  for (QWidget* content : {static_cast<QWidget*>(keycaps_), static_cast<QWidget*>(prompt_)}) {
    // Clicks on the caps are the button's.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->addWidget(content, 0, Qt::AlignCenter);
  }
  connect(button, &QPushButton::clicked, this, [this] { listening_ ? stop() : startListening(); });
  recordButton_ = button;
  row->addWidget(button, 0, Qt::AlignVCenter);

  auto* reset = new QToolButton(this);
  reset->setAutoRaise(true);
  reset->setIcon(SymbolIcon::image(u"arrow.uturn.backward.circle", 16));
  reset->setToolTip(tr("Back to the default"));
  connect(reset, &QToolButton::clicked, this, &ShortcutRecorder::resetToDefault);
  resetButton_ = reset;
  row->addWidget(reset, 0, Qt::AlignVCenter);

  message_ = new QLabel(this);
  message_->setFont(SettingsStyle::caption());
  QPalette messagePalette = message_->palette();
  messagePalette.setColor(QPalette::WindowText, Qt::red);
  message_->setPalette(messagePalette);
  message_->hide();
  row->addWidget(message_, 0, Qt::AlignVCenter);

  connect(&prefs_, &Preferences::changed, this, [this](Preferences::Setting setting) {
    // A refusal speaks of the keys as they were: once they change it may no longer hold.
    if (setting == Preferences::Setting::hotkeyOverrides ||
        setting == Preferences::Setting::useStandardKeysStored)
      clearMessage();
    refresh();
  });
  refresh();
}

ShortcutRecorder::~ShortcutRecorder() {
  if (listening_) stop();
}

void ShortcutRecorder::refresh() {
  const std::optional<KeyCombo> combo = prefs_.combo(action_);
  keycaps_->setCombo(combo);
  // The button holds its caps whole: as wide as they need, and never under its least size.
  recordButton_->setMinimumSize(minimumButtonSize.expandedTo(recordButton_->layout()->minimumSize()));
  resetButton_->setVisible(combo != currentDefault(action_, prefs_));
}

void ShortcutRecorder::clearMessage() {
  message_->clear();
  message_->hide();
}

void ShortcutRecorder::startListening() {
  clearMessage();
  listening_ = true;
  keycaps_->hide();
  prompt_->show();
  services_.unregisterHotkeys();
  grabKeyboard();
  holdKeyboard();
  // Key presses are taken before any window, and shortcut overrides too, so no menu's
  // shortcut fires first.
  qApp->installEventFilter(this);
}

void ShortcutRecorder::holdKeyboard() {
  // The keyboard is ours while listening: without that the X server would hand a key that
  // another program holds to that program, and the recorder could not say it is taken. The
  // server refuses the grab while another client holds the keyboard for a moment, so it is
  // asked again until it takes.
  if (!listening_) return;
  if (QWindow* window = this->window()->windowHandle(); window && window->setKeyboardGrabEnabled(true)) return;
  QTimer::singleShot(50, this, &ShortcutRecorder::holdKeyboard);
}

void ShortcutRecorder::stop() {
  listening_ = false;
  // A refusal is an answer to the keys pressed while listening, not news to keep.
  clearMessage();
  qApp->removeEventFilter(this);
  releaseKeyboard();
  prompt_->hide();
  keycaps_->show();
  services_.registerHotkeys();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
  if (!listening_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride:
      event->accept();
      return true;
    case QEvent::KeyPress:
      keyPressed(static_cast<const QKeyEvent&>(*event));
      return true;
    case QEvent::MouseButtonPress: {
      // A click anywhere else (another recorder, Reset to Defaults, the sidebar) ends
      // listening, and the click goes on to what it was for.
      const auto* widget = qobject_cast<const QWidget*>(watched);
      if (widget && widget != recordButton_ && !recordButton_->isAncestorOf(widget)) stop();
      return QWidget::eventFilter(watched, event);
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void ShortcutRecorder::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A closed window or another page: the keys come back.
  if (listening_) stop();
}

void ShortcutRecorder::keyPressed(const QKeyEvent& event) {
  if (isModifierKey(event.key())) return;
  const Outcome outcome = handle(services_.keyCode(event), HotkeyCenter::carbonModifiers(event.modifiers()),
                                 action_, prefs_, services_.probe);
  if (const auto* rejected = std::get_if<Rejected>(&outcome)) {
    message_->setText(rejected->message);
    message_->show();
    return;
  }
  stop();
}

void ShortcutRecorder::resetToDefault() {
  prefs_.setCombo(currentDefault(action_, prefs_), action_);
  // While listening the keys stay let go; stopping registers them.
  if (!listening_) services_.registerHotkeys();
}

}  // namespace tovi
