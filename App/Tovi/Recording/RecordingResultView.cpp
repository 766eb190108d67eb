/*
 * Lays out the window and keeps its controls in step with the model. The player area, the trim row
 * and the button bar are built first; after that the model's signals call the `show` methods,
 * which read the state afresh and set the widgets from it. Clicks go the other way: to the player
 * for playback, to the model for trim, copy and save, and to the controller for conversions, which
 * thus do not depend on the window. Without a player its controls are not made and its signals not
 * connected, so `showPlayer` and `showStill` may take the player for granted.
 */
#include "Tovi/Recording/RecordingResultView.h"

#include "Platform/MediaPlayer.h"
#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Recording/RecordingResultController.h"
#include "Tovi/Recording/RecordingResultModel.h"
#include "Tovi/Recording/StillPicture.h"
#include "Tovi/Recording/TrimBar.h"
#include "ToviKit/Video/DurationText.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace tovi {

namespace {

constexpr qreal symbolSize = 16;

// The button has no parent yet; the layout it is added to gives it one.
QPushButton* button(const QString& text, const QString& symbol = {}) {
  auto* made = new QPushButton(text);
  if (!symbol.isEmpty()) made->setIcon(SymbolIcon::image(symbol, symbolSize));
  return made;
}

}  // namespace

RecordingResultView::RecordingResultView(std::unique_ptr<RecordingResultModel> model,
                                         RecordingResultController& controller)
    : model_(std::move(model)) {
  setMinimumSize(minimumWidth, minimumHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The stretch of 1 gives the player the spare height; the rows below keep their own.
  column->addWidget(makePlayer(), 1);
  column->addWidget(makeTrimRow());
  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  column->addWidget(divider);
  column->addLayout(makeBar(controller));

  connect(model_.get(), &RecordingResultModel::busyChanged, this, &RecordingResultView::showBusy);
  connect(model_.get(), &RecordingResultModel::trimRangeChanged, this, &RecordingResultView::showTrim);
  // The signals tell of changes only, so the first state is shown by hand. Both calls need the
  // widgets made above: the spinner and Trim button from the bar, the row and its handles from the
  // trim row.
  showBusy();
  showTrim();
}

RecordingResultView::~RecordingResultView() = default;

QWidget* RecordingResultView::makePlayer() {
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MediaPlayer* player = model_->player();
  // Returns before the play button, the sliders and the still exist; those members must not be
  // used in a window without a player.
  if (!player) {
    auto* missing = new QLabel(tr("This recording can't be played here: the player could not be loaded."));
    missing->setAlignment(Qt::AlignCenter);
    missing->setWordWrap(true);
    layout->addWidget(missing, 1);
    return area;
  }
  QWidget* video = player->videoWidget();
  video->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // The still and the video share one place; one of them shows.
  auto* screen = new QGridLayout;
  screen->setContentsMargins(0, 0, 0, 0);
  still_ = new StillPicture;
  still_->setObjectName(QStringLiteral("still"));
  // Both go into cell (0, 0), so swapping them does not move the layout.
  screen->addWidget(video, 0, 0);
  screen->addWidget(still_, 0, 0);
  layout->addLayout(screen, 1);

  auto* transport = new QHBoxLayout;
  transport->setContentsMargins(12, 6, 12, 6);
  transport->setSpacing(10);
  playButton_ = new QToolButton;
  connect(playButton_, &QToolButton::clicked, this, [player] {
    if (player->isPlaying())
      player->pause();
    else
      player->play();
  });
  position_ = new QSlider(Qt::Horizontal);
  // `sliderMoved` comes from the user's dragging and not from `setValue`, so the position that
  // `showPlayer` writes does not come back as a seek. Slider values are milliseconds.
  connect(position_, &QSlider::sliderMoved, this, [this, player](int ms) {
    // Paused, the picture follows the slider as it follows a trim handle.
    if (player->isPlaying())
      player->setPosition(ms);
    else
      model_->showFrame(ms);
  });
  clock_ = new QLabel;

  // The sound, for a recording that has some.
  muteButton_ = new QToolButton;
  muteButton_->setObjectName(QStringLiteral("mute"));
  connect(muteButton_, &QToolButton::clicked, this, [player] { player->setMuted(!player->isMuted()); });
  volume_ = new QSlider(Qt::Horizontal);
  volume_->setObjectName(QStringLiteral("volume"));
  volume_->setToolTip(tr("Volume"));
  volume_->setRange(0, 100);
  volume_->setFixedWidth(80);
  // `valueChanged` also answers the wheel and the keys, but `setValue` fires it too, which is why
  // `showPlayer` blocks it. The slider's 45 becomes a volume of 0.45.
  connect(volume_, &QSlider::valueChanged, this, [player](int level) { player->setVolume(level / 100.0); });

  fullScreenButton_ = new QToolButton;
  fullScreenButton_->setObjectName(QStringLiteral("fullScreen"));
  fullScreenButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  fullScreenButton_->setToolTip(tr("Full Screen"));
  connect(fullScreenButton_, &QToolButton::clicked, this, [player] {
    player->setFullScreen(true);
    // The video is made the active window so that the keyboard, and with it Escape, reaches it.
    player->videoWidget()->activateWindow();
  });
  // Escape brings the video back into the window; only while it is on its own.
  leaveFullScreen_ = new QShortcut(QKeySequence(Qt::Key_Escape), video, [this, player] {
    player->setFullScreen(false);
    // Back in its place, it is shown again whatever it was told while it left.
    showStill();
  });

  transport->addWidget(playButton_);
  transport->addWidget(position_, 1);
  transport->addWidget(clock_);
  transport->addWidget(muteButton_);
  transport->addWidget(volume_);
  transport->addWidget(fullScreenButton_);
  layout->addLayout(transport);
  connect(model_.get(), &RecordingResultModel::playerChanged, this, &RecordingResultView::showPlayer);
  connect(model_.get(), &RecordingResultModel::stillChanged, this, &RecordingResultView::showStill);
  // Called last, as it sets each of the controls made above, the shortcut included.
  showPlayer();
  return area;
}

// Runs on each change the player reports, playback position among them, and sets all controls from
// the player, so no control keeps a state of its own.
void RecordingResultView::showPlayer() {
  const MediaPlayer& player = *model_->player();
  playButton_->setIcon(style()->standardIcon(player.isPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
  playButton_->setToolTip(player.isPlaying() ? tr("Pause") : tr("Play"));
  // The range comes before the value, because a slider cuts a value down to its present range: at
  // the first report with a length, the position would otherwise be held at 0.
  position_->setRange(0, int(player.duration()));
  // While the user holds the handle the playback position must not pull it away.
  if (!position_->isSliderDown()) position_->setValue(int(player.position()));
  clock_->setText(DurationText::of(player.position() / 1000.0) + QStringLiteral(" / ") +
                  DurationText::of(player.duration() / 1000.0));
  // A recording without sound hides both controls; `hasAudio` is asked each time, so they appear
  // once the player finds a track.
  const bool sound = player.hasAudio();
  muteButton_->setVisible(sound);
  volume_->setVisible(sound);
  muteButton_->setIcon(style()->standardIcon(player.isMuted() ? QStyle::SP_MediaVolumeMuted : QStyle::SP_MediaVolume));
  muteButton_->setToolTip(player.isMuted() ? tr("Unmute") : tr("Mute"));
  {
    // Without the blocker a rounded value would go back to the player: a volume of 0.456 shows as
    // 46 and would be set to 0.46.
    const QSignalBlocker quiet(volume_);
    volume_->setValue(int(std::lround(player.volume() * 100)));
  }
  // Disabled in the window, so Escape is not taken there.
  leaveFullScreen_->setEnabled(player.isFullScreen());
  showStill();
}

// Exactly one of the two is visible while the video is in the window: the still when the model has
// one, else the video. A null still is how the model says that the video has a picture of its own.
void RecordingResultView::showStill() {
  MediaPlayer& player = *model_->player();
  // On its own on the screen the video shows whatever it has.
  const bool still = !model_->still().isNull() && !player.isFullScreen();
  still_->setPicture(model_->still());
  still_->setVisible(still);
  // In full screen the video widget is the screen itself, so it is not hidden even when a still
  // arrives; leaving full screen calls this method again to catch up.
  if (!player.isFullScreen()) player.videoWidget()->setVisible(!still);
}

QWidget* RecordingResultView::makeTrimRow() {
  trimRow_ = new QWidget;
  auto* row = new QHBoxLayout(trimRow_);
  row->setContentsMargins(12, 6, 12, 6);
  row->setSpacing(10);
  // The picture follows the handle (the model moves it), so the user sees where the cut falls.
  trimBar_ = new TrimBar([this](TrimBar::Handle handle, qint64 ms) {
    if (handle == TrimBar::Handle::start)
      model_->setTrimStart(ms);
    else
      model_->setTrimEnd(ms);
  });
  QPushButton* cancel = button(tr("Cancel"));
  QPushButton* ok = button(tr("OK"));
  ok->setObjectName(QStringLiteral("trimOK"));
  cancel->setObjectName(QStringLiteral("trimCancel"));
  // Both buttons end the trim in the model; the row hides when the range is cleared, not here.
  connect(cancel, &QPushButton::clicked, this, [this] { model_->endTrim(false); });
  connect(ok, &QPushButton::clicked, this, [this] { model_->endTrim(true); });
  row->addWidget(trimBar_, 1);
  row->addWidget(cancel);
  row->addWidget(ok);
  return trimRow_;
}

QHBoxLayout* RecordingResultView::makeBar(RecordingResultController& controller) {
  // The lambdas below capture `item` by value, which copies the shared pointer although this is a
  // reference, so a button's capture stays alive with it. The controller is captured by reference
  // and must outlive the window.
  const auto& item = model_->item();
  bar_ = new QHBoxLayout;
  bar_->setContentsMargins(12, 12, 12, 12);
  bar_->setSpacing(10);

  trimButton_ = button(tr("Trim"), QStringLiteral("scissors"));
  connect(trimButton_, &QPushButton::clicked, this, [this] { model_->trim(); });
  bar_->addWidget(trimButton_);

  auto* size = new QLabel(model_->sizeText());
  size->setForegroundRole(QPalette::PlaceholderText);
  // The label is the context object, so the connection ends with the label.
  connect(model_.get(), &RecordingResultModel::sizeTextChanged, size,
          [this, size] { size->setText(model_->sizeText()); });
  bar_->addWidget(size);

  spinner_ = new QProgressBar;
  // An empty range makes the bar a busy indicator without a percentage.
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setFixedSize(48, 8);
  bar_->addWidget(spinner_);
  // Pushes the buttons that follow to the right edge.
  bar_->addStretch(1);

  QPushButton* compact = button(tr("Compact for Messengers"), QStringLiteral("paperplane"));
  compact->setToolTip(tr("A copy under 15 MB that plays everywhere"));
  // Tested once, at building: a trim needs a movie and puts another in its place, so the answer
  // stays the same through it.
  compact->setEnabled(item->videoURL.has_value());
  connect(compact, &QPushButton::clicked, this, [&controller, item] { controller.compact(item); });
  bar_->addWidget(compact);

  // A GIF recording has its GIF already, so the button is left out, not just disabled.
  if (item->kind != CaptureKind::gif) {
    QPushButton* gif = button(tr("Save as GIF"));
    connect(gif, &QPushButton::clicked, this, [&controller, item] { controller.makeGIF(item); });
    bar_->addWidget(gif);
  }
  QPushButton* copy = button(tr("Copy"));
  connect(copy, &QPushButton::clicked, this, [this] { model_->copy(); });
  bar_->addWidget(copy);
  QPushButton* save = button(tr("Save"));
  save->setDefault(true);
  connect(save, &QPushButton::clicked, this, [this] { model_->save(); });
  bar_->addWidget(save);
  return bar_;
}

QList<QWidget*> RecordingResultView::barElements() const {
  QList<QWidget*> elements;
  // The stretch is an item of the layout without a widget and is skipped. The rest come in their
  // order from left to right, the spinner included while it is hidden.
  for (int i = 0; i < bar_->count(); ++i)
    if (QWidget* widget = bar_->itemAt(i)->widget()) elements.append(widget);
  return elements;
}

void RecordingResultView::showTrim() {
  const auto& range = model_->trimRange();
  trimRow_->setVisible(range.has_value());
  // Without a range the bar keeps its last one, unseen, until the next trim sets it.
  if (range) trimBar_->show(*range);
}

void RecordingResultView::showBusy() {
  spinner_->setVisible(model_->busy());
  // The movie is tested here as well as the busy state, or the end of an export would enable Trim
  // for a capture that has nothing to cut.
  trimButton_->setEnabled(!model_->busy() && model_->item()->videoURL.has_value());
}

void RecordingResultView::closeEvent(QCloseEvent* event) {
  // Emitted while the view and its model still exist, as the controller's handler reaches through
  // them to pause the player.
  emit closing();
  QWidget::closeEvent(event);
}

}  // namespace tovi
