#pragma once

#include "Tovi/Recording/RecordingController.h"

#include <QStringList>

#include <cstdint>
#include <optional>

// The recorder's windows as a list of what was asked and of what is open now, with no
// window shown.
namespace tovi::test {

class FakeRecordingWindows final : public RecordingController::Windows {
 public:
  // Every call in order: "border", "panel", "close", "prepare keys", "start keys", "stop keys".
  QStringList calls;
  bool border = false;
  bool panel = false;
  // Prepared or showing.
  bool keystrokes = false;
  // The capsule's window that prepareKeystrokes gives.
  std::optional<std::uint32_t> keystrokeWindow = 9;

  // Whether any window is open.
  bool anyOpen() const { return border || panel || keystrokes; }

  void showBorder(const RecordTarget&) override {
    calls << QStringLiteral("border");
    border = true;
  }
  void showPanel(RecordingController&) override {
    calls << QStringLiteral("panel");
    panel = true;
  }
  void close() override {
    calls << QStringLiteral("close");
    border = panel = false;
  }
  std::optional<std::uint32_t> prepareKeystrokes(const RecordTarget&) override {
    calls << QStringLiteral("prepare keys");
    keystrokes = true;
    return keystrokeWindow;
  }
  void startKeystrokes() override { calls << QStringLiteral("start keys"); }
  void stopKeystrokes() override {
    calls << QStringLiteral("stop keys");
    keystrokes = false;
  }
};

}  // namespace tovi::test
