#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QWidget;

namespace tovi {

// A movie or GIF file played into a widget of its own, with the sound going to the
// default audio output when there is one. Qt Multimedia lives in the module "player" and
// is loaded with the first player (see LazyModule), so it costs nothing at start. GUI
// thread.
//
//   std::unique_ptr<MediaPlayer> player = MediaPlayer::make(path);
//   if (player) layout->addWidget(player->videoWidget());
class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  // A player on the file at `path`, paused at its start; null when the module cannot be
  // loaded. A file that cannot be played still gives a player, one that shows nothing.
  static std::unique_ptr<MediaPlayer> make(const QString& path);

  // Where the pictures show. Whoever puts it into a layout may own it; the player deletes
  // it with itself when it is still there.
  virtual QWidget* videoWidget() = 0;
  // Plays `path` instead, from its start, paused.
  virtual void setSource(const QString& path) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual bool isPlaying() const = 0;
  // Milliseconds; the duration is 0 until the file has been read (or when it cannot be).
  virtual qint64 duration() const = 0;
  virtual qint64 position() const = 0;
  virtual void setPosition(qint64 milliseconds) = 0;
  // Whether the file has sound; false until it has been read.
  virtual bool hasAudio() const = 0;
  // The sound's level from 0 to 1, and whether it is muted; both kept while no audio
  // output plays them.
  virtual double volume() const = 0;
  virtual void setVolume(double level) = 0;
  virtual bool isMuted() const = 0;
  virtual void setMuted(bool muted) = 0;
  // The video alone on the whole screen, or back in its place.
  virtual bool isFullScreen() const = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  // Called whenever the duration, the position, playing, the sound or full screen changes.
  virtual void setOnChange(std::function<void()> onChange) = 0;
};

}  // namespace tovi
