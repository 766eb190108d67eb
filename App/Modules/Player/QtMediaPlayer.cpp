// Qt Multimedia's part of the result window: a QMediaPlayer showing in a QVideoWidget.
#include "Platform/MediaPlayer.h"
#include "Platform/PlayerModule.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>

#include <algorithm>

namespace tovi {

namespace {

// Plays one local file at a time through a QMediaPlayer that draws into a QVideoWidget, which the
// caller places through videoWidget(). Changes to the player, full screen, volume and muting all
// end in the one onChange_ callback; it carries no arguments, so a listener reads the new state
// back through the getters. Volume and muting are also kept here, since there may be no audio
// output to hold them.
class QtMediaPlayer final : public MediaPlayer {
 public:
  explicit QtMediaPlayer(const QString& path) : widget_(new QVideoWidget) {
    // Qt Multimedia's FFmpeg backend crashes when it plays sound with no audio device:
    // without one the movie plays silently.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
      audio_ = std::make_unique<QAudioOutput>();
      player_.setAudioOutput(audio_.get());
    }
    player_.setVideoOutput(widget_.data());
    // Looks onChange_ up at each signal, so a listener set or replaced after construction still
    // gets the later changes.
    const auto changed = [this] {
      if (onChange_) onChange_();
    };
    QObject::connect(&player_, &QMediaPlayer::durationChanged, changed);
    QObject::connect(&player_, &QMediaPlayer::positionChanged, changed);
    QObject::connect(&player_, &QMediaPlayer::playbackStateChanged, changed);
    QObject::connect(&player_, &QMediaPlayer::hasAudioChanged, changed);
    QObject::connect(widget_.data(), &QVideoWidget::fullScreenChanged, changed);
    setSource(path);
  }
  ~QtMediaPlayer() override {
    // Whoever listens may be going too.
    onChange_ = nullptr;
    player_.stop();
    // Detached before the widget is deleted, because player_ is a member and outlives this body.
    player_.setVideoOutput(nullptr);
    // Null if a parent widget has already deleted it, and then this does nothing.
    delete widget_.data();
  }

  QWidget* videoWidget() override { return widget_.data(); }
  void setSource(const QString& path) override { player_.setSource(QUrl::fromLocalFile(path)); }
  void play() override { player_.play(); }
  void pause() override { player_.pause(); }
  bool isPlaying() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
  qint64 duration() const override { return player_.duration(); }
  qint64 position() const override { return player_.position(); }
  void setPosition(qint64 milliseconds) override { player_.setPosition(milliseconds); }
  bool hasAudio() const override { return player_.hasAudio(); }
  double volume() const override { return volume_; }
  void setVolume(double level) override {
    // A level of 1.4 is kept as 1.0, and volume() reports that even without an audio output.
    volume_ = std::clamp(level, 0.0, 1.0);
    if (audio_) audio_->setVolume(float(volume_));
    if (onChange_) onChange_();
  }
  bool isMuted() const override { return muted_; }
  void setMuted(bool muted) override {
    muted_ = muted;
    if (audio_) audio_->setMuted(muted);
    if (onChange_) onChange_();
  }
  bool isFullScreen() const override { return widget_ && widget_->isFullScreen(); }
  void setFullScreen(bool fullScreen) override {
    if (widget_) widget_->setFullScreen(fullScreen);
  }
  void setOnChange(std::function<void()> onChange) override { onChange_ = std::move(onChange); }

 private:
  QPointer<QVideoWidget> widget_;
  std::unique_ptr<QAudioOutput> audio_;
  double volume_ = 1;
  bool muted_ = false;
  // After the audio output, so that it goes first.
  QMediaPlayer player_;
  std::function<void()> onChange_;
};

MediaPlayer* make(const QString& path) { return new QtMediaPlayer(path); }

}  // namespace

}  // namespace tovi

// Within extern "C" the const object still gets external linkage, and its name stays unmangled for
// lookup by symbol.
extern "C" __attribute__((visibility("default")))
const tovi::PlayerModule pictavoModule{&tovi::make};
