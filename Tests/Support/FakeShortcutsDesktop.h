#pragma once

#include "Tovi/Common/SystemShortcuts.h"

#include <map>
#include <optional>
#include <utility>
#include <vector>

// A desktop whose screenshot-shortcut settings, live shortcuts and reloads are plain
// fields: what it was asked to do, and switches for what it cannot.
namespace tovi::test {

class FakeShortcutsDesktop final : public SystemShortcuts::Desktop {
 public:
  PlistValue::Dictionary hotkeys;
  bool writeSucceeds = true;
  int writes = 0;
  // Live state per id; an id not here is in force (the system's default).
  std::map<qint64, bool> live;
  bool canAsk = true;
  bool canSet = true;
  std::vector<std::pair<qint64, bool>> sets;
  int reloads = 0;

  PlistValue::Dictionary readHotkeys() const override { return hotkeys; }
  bool writeHotkeys(const PlistValue::Dictionary& written) override {
    ++writes;
    if (writeSucceeds) hotkeys = written;
    return writeSucceeds;
  }
  std::optional<bool> isLive(qint64 id) const override {
    if (!canAsk) return std::nullopt;
    const auto found = live.find(id);
    return found == live.end() || found->second;
  }
  bool canSetLive() const override { return canSet; }
  void setLive(qint64 id, bool enabled) override {
    sets.emplace_back(id, enabled);
    live[id] = enabled;
  }
  void reloadSettings() override { ++reloads; }
};

}  // namespace tovi::test
