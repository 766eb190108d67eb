#pragma once

namespace tovi {

// What to do with a chosen region. Only `timer` carries a value: the delay in seconds.
struct SelectionAction {
  enum class Kind { timer, capture, text, pin, scroll, recordVideo, recordGIF };

  Kind kind = Kind::capture;
  // For `timer` only; 0 otherwise.
  int seconds = 0;

  static SelectionAction timer(int seconds) { return {Kind::timer, seconds}; }
  static SelectionAction capture() { return {Kind::capture}; }
  static SelectionAction text() { return {Kind::text}; }
  static SelectionAction pin() { return {Kind::pin}; }
  static SelectionAction scroll() { return {Kind::scroll}; }
  static SelectionAction recordVideo() { return {Kind::recordVideo}; }
  static SelectionAction recordGIF() { return {Kind::recordGIF}; }

  // Two timers are equal when their seconds are; a case without a value equals only itself.
  friend bool operator==(const SelectionAction& a, const SelectionAction& b) {
    return a.kind == b.kind && (a.kind != Kind::timer || a.seconds == b.seconds);
  }
};

}  // namespace tovi
