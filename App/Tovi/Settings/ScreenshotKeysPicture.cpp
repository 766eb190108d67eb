/*
 * Lays out a small table of keys as rows of Keycap widgets on a tinted rounded panel and lights
 * some of them. The table is read once, in the constructor, which also puts the caps marked as
 * screenshot keys in a second list. Later changes go through that list alone, so switching on or
 * off leaves the other caps untouched.
 */
#include "Tovi/Settings/ScreenshotKeysPicture.h"

#include "Tovi/Widgets/Keycap.h"
#include "Tovi/Widgets/SettingsStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <initializer_list>

namespace tovi {

namespace {

struct Key {
  const char16_t* label;
  int width;
  bool screenshotKey;
};

// One inner list per row, top to bottom. The caps follow this order, so adding or removing a key
// shifts the positions in caps().
const std::initializer_list<std::initializer_list<Key>> keyboard = {
    {{u"1", 26, false}, {u"2", 26, false}, {u"3", 26, true}, {u"4", 26, true}, {u"5", 26, true}, {u"6", 26, false}},
    {{u"Shift", 48, true}, {u"Z", 26, false}, {u"X", 26, false}, {u"C", 26, false}},
    // A PC keyboard's bottom row.
    {{u"Ctrl", 40, true}, {u"Super", 40, false}, {u"Alt", 34, false}, {u"", 70, false}},
};

}  // namespace

ScreenshotKeysPicture::ScreenshotKeysPicture(bool on, QWidget* parent) : QWidget(parent), on_(on) {
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(10, 10, 10, 10);
  rows->setSpacing(4);
  for (const auto& keys : keyboard) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    for (const Key& key : keys) {
      // The first state is passed in directly, without the fade that setOn uses.
      auto* cap = new Keycap(QString::fromUtf16(key.label), key.screenshotKey && on, key.width, this);
      row->addWidget(cap, 0, Qt::AlignVCenter);
      caps_ << cap;
      if (key.screenshotKey) screenshotKeys_ << cap;
    }
    // The rows differ in width, so the stretch takes up the slack on the right and keeps them
    // flush left.
    row->addStretch();
    rows->addLayout(row);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ScreenshotKeysPicture::setOn(bool on) {
  // Without this check a repeated call would ask every lit key to fade again.
  if (on == on_) return;
  on_ = on;
  for (Keycap* cap : screenshotKeys_) cap->setLit(on, fade);
}

void ScreenshotKeysPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(SettingsStyle::rounded(QRectF(rect()), 10), SettingsStyle::primary(*this, 0.04));
}

}  // namespace tovi
