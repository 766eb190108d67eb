// The what's-new window: when the launch shows it, the one window, its rows, and the keys
// its panel shows.
#include "Tovi/WhatsNew/WhatsNew.h"

#include "Platform/DefaultsStore.h"
#include "Support/ReferencePicture.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/ShortcutSettings.h"
#include "Tovi/Icons/Brand.h"
#include "Tovi/PreferenceViews.h"
#include "Tovi/Widgets/Keycap.h"
#include "Tovi/Widgets/KeycapsView.h"
#include "Tovi/WhatsNew/WhatsNewView.h"
#include "Tovi/WhatsNew/WhereToviLives.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Checks when the what's-new window appears, that only one exists, and which key labels its panel
// shows. The tests work on scratch preferences: a combination set there reaches the panel through
// the object from PreferenceViews::shortcuts, and the labels are read back from the caps. In those
// labels cmd comes out as Ctrl and opt as Alt. Tests that open the window also close it and flush
// its deferred deletion, so the next test starts without one.
constexpr std::uint32_t cmd = 0x100, shift = 0x200, opt = 0x800;

// The widget drawn at its size.
QImage rendered(QWidget& widget) {
  // A widget that was never shown has not been laid out to its contents yet, so it is sized before
  // the grab.
  widget.adjustSize();
  return widget.grab().toImage();
}

QStringList capLabels(const KeycapsView& view) {
  QStringList labels;
  for (const Keycap* cap : view.caps()) labels << cap->label();
  // isHidden() is used because these panels are never shown: isVisible() would be false for every
  // label, while isHidden() tells whether the label itself was hidden.
  return labels.isEmpty() && !view.noneLabel()->isHidden() ? QStringList{view.noneLabel()->text()} : labels;
}

TEST(WhatsNew, ShowsWhenTheStoredVersionIsMissingOrNotTheSameString) {
  struct Case {
    const char* name;
    std::optional<PlistValue> stored;
    QString version;
    bool shown;
  };
  // The comparison is of exact strings, not of version order: "1.0.0" differs from "1.0", and
  // "2.0B" from "2.0b". A stored number 1 does not match the version "1" either, as it is not a
  // string.
  const Case cases[] = {
      {"equal", PlistValue(QStringLiteral("1.0")), "1.0", false},
      {"missing", std::nullopt, "1.0", true},
      {"suffix", PlistValue(QStringLiteral("1.0")), "1.0b", true},
      {"longer version", PlistValue(QStringLiteral("1.0")), "1.0.0", true},
      {"case", PlistValue(QStringLiteral("2.0B")), "2.0b", true},
      {"a number", PlistValue(qint64(1)), "1", true},
      {"empty", PlistValue(QString()), "1.0", true},
  };
  for (const Case& c : cases) {
    test::ScratchPreferences prefs;
    DefaultsStore& store = prefs->defaults();
    // The "missing" case leaves the key unset, which is different from storing an empty string.
    if (c.stored) {
      ASSERT_TRUE(store.set(QStringLiteral("lastSeenVersion"), *c.stored));
    }
    // Counted apart from the return value, so a true result without a call, or a second call,
    // fails.
    int shows = 0;
    EXPECT_EQ(WhatsNew::showIfUpdated(store, c.version, [&] { ++shows; }), c.shown) << c.name;
    EXPECT_EQ(shows, c.shown ? 1 : 0) << c.name;
    // Rewritten in every case, as a string, and read back from the suite's file.
    EXPECT_EQ(store.get<QString>(QStringLiteral("lastSeenVersion")), c.version) << c.name;
  }
}

TEST(WhatsNew, ListsTheFourRowsWithFreshIds) {
  const QList<WhatsNew::Item> first = WhatsNew::items();
  const QList<WhatsNew::Item> second = WhatsNew::items();
  // Stops here on a wrong count, since the loop below indexes four entries in both arrays.
  ASSERT_EQ(first.size(), 4);
  const QStringList titles{"Smart names", "Every capture is a file", "New settings", "Always easy to find"};
  const Glyph glyphs[] = {Glyph::captureText, Glyph::save, Glyph::copy, Glyph::history};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(first[i].title, titles[i]);
    EXPECT_EQ(first[i].glyph, glyphs[i]) << i;
    // Each call to items() makes new ids, so an id must not be kept to find the same row in a
    // later list.
    EXPECT_NE(first[i].id, second[i].id) << i;
  }
  EXPECT_EQ(first[1].text, QStringLiteral("Saved at once in your desktop folder, or one you choose, named "
                                          "“Pictavo 2026-10-28 at 19.42.11.png”."));
}

TEST(WhatsNew, ShowingTwiceKeepsOneWindowAndClosingForgetsIt) {
  test::ScratchPreferences prefs;
  const auto shortcuts = PreferenceViews::shortcuts(*prefs);
  WhatsNew::show(*shortcuts);
  // QPointer turns null when the dialog is deleted, which lets the end of the test check the
  // deletion without touching a dead object.
  QPointer<QDialog> first = WhatsNew::window();
  ASSERT_TRUE(first);
  WhatsNew::show(*shortcuts);
  EXPECT_EQ(WhatsNew::window(), first.data());
  // Counts the top-level widgets that hold a WhatsNewView, so a second dialog that window()
  // doesn't report would still be found.
  const auto open = [] {
    int count = 0;
    for (const QWidget* w : QApplication::topLevelWidgets())
      count += w->findChild<WhatsNewView*>() != nullptr;
    return count;
  };
  EXPECT_EQ(open(), 1);
  EXPECT_EQ(first->size(), QSize(560, 680));
  EXPECT_EQ(first->minimumSize(), first->maximumSize()) << "not resizable";
  EXPECT_EQ(first->windowTitle(), QStringLiteral("What's New in Pictavo"));

  auto* gotIt = first->findChild<WhatsNewView*>()->gotIt();
  EXPECT_TRUE(gotIt->isDefault());
  gotIt->click();
  // The window is forgotten as soon as the click returns, before the dialog object itself is gone.
  EXPECT_EQ(WhatsNew::window(), nullptr);
  // No event loop runs here, and deleteLater() waits for one, so the pending deletions are
  // delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(first);
  EXPECT_EQ(open(), 0);
}

TEST(WhereToviLives, ShowsTheKeysInForceRecordedOrSwitchedOff) {
  test::ScratchPreferences prefs;
  const auto shortcuts = PreferenceViews::shortcuts(*prefs);
  {
    WhereToviLives standard(*shortcuts);
    EXPECT_EQ(capLabels(*standard.caps(HotkeyAction::captureArea)), (QStringList{"Ctrl", "Shift", "4"}));
    EXPECT_EQ(capLabels(*standard.caps(HotkeyAction::captureScreen)), (QStringList{"Ctrl", "Shift", "3"}));
    EXPECT_EQ(capLabels(*standard.caps(HotkeyAction::allInOne)), (QStringList{"Ctrl", "Shift", "5"}));
  }
  // Key code 17 is labelled T, so this mask reads Ctrl, Alt, Shift, T. The screen shortcut is left
  // alone to show that it keeps its standard keys.
  prefs->setCombo(KeyCombo{17, opt | shift | cmd}, HotkeyAction::captureArea);
  // An empty combination switches the shortcut off, and its caps give way to the "None" label.
  prefs->setCombo(std::nullopt, HotkeyAction::allInOne);
  // Built after the changes, so this panel reads them at construction; following them while open
  // is tested separately.
  WhereToviLives recorded(*shortcuts);
  EXPECT_TRUE(
      test::matchesReferencePicture(rendered(recorded), QStringLiteral("whats-new-where-pictavo-lives")));
  EXPECT_EQ(capLabels(*recorded.caps(HotkeyAction::captureArea)), (QStringList{"Ctrl", "Alt", "Shift", "T"}));
  EXPECT_EQ(capLabels(*recorded.caps(HotkeyAction::captureScreen)), (QStringList{"Ctrl", "Shift", "3"}));
  EXPECT_EQ(capLabels(*recorded.caps(HotkeyAction::allInOne)), (QStringList{"None"}));
  QStringList texts;
  for (const QLabel* label : recorded.findChildren<QLabel*>()) texts << label->text();
  for (const char* caption : {"area", "screen", "all"}) EXPECT_TRUE(texts.contains(caption)) << caption;
}

// The panel of an open What's New window follows the shortcuts as they change: one
// recorded, one switched off, then the application's own scheme taken on.
TEST(WhereToviLives, FollowsAChangeOfTheKeysWhileWhatsNewIsOpen) {
  test::ScratchPreferences prefs;
  const auto shortcuts = PreferenceViews::shortcuts(*prefs);
  WhatsNew::show(*shortcuts);
  const QPointer<QDialog> window = WhatsNew::window();
  ASSERT_TRUE(window);
  const WhereToviLives* where = window->findChild<WhereToviLives*>();
  ASSERT_NE(where, nullptr);
  // Unlike capLabels, this asks for real visibility, as the window is on screen: caps that are not
  // visible are skipped, and "None" counts only when it can be seen.
  const auto shown = [&](HotkeyAction action) {
    // Caps added to a shown panel come on screen with the next turn of the event loop.
    QCoreApplication::processEvents();
    QStringList labels;
    for (const Keycap* cap : where->caps(action)->caps()) {
      if (cap->isVisible()) labels << cap->label();
    }
    const QLabel* none = where->caps(action)->noneLabel();
    return labels.isEmpty() && none->isVisible() ? QStringList{none->text()} : labels;
  };
  EXPECT_EQ(shown(HotkeyAction::captureArea), (QStringList{"Ctrl", "Shift", "4"}));

  prefs->setCombo(KeyCombo{17, opt | shift | cmd}, HotkeyAction::captureArea);
  prefs->setCombo(std::nullopt, HotkeyAction::allInOne);
  EXPECT_EQ(shown(HotkeyAction::captureArea), (QStringList{"Ctrl", "Alt", "Shift", "T"}));
  EXPECT_EQ(shown(HotkeyAction::captureScreen), (QStringList{"Ctrl", "Shift", "3"}));
  EXPECT_EQ(shown(HotkeyAction::allInOne), (QStringList{"None"}));

  // Pictavo's own scheme: ⌥⇧⌘ with 3 for the screen.
  prefs->setUseStandardKeysStored(false);
  // Only the screen shortcut moves, from Ctrl Shift 3 to Ctrl Alt Shift 3; the recorded T for the
  // area outlasts the change of scheme.
  EXPECT_EQ(shown(HotkeyAction::captureScreen), (QStringList{"Ctrl", "Alt", "Shift", "3"}));
  EXPECT_EQ(shown(HotkeyAction::captureArea), (QStringList{"Ctrl", "Alt", "Shift", "T"}));
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(WhatsNewView, DrawsTheHeadingRowsAndButton) {
  // The icon the launch gives the application, for the heading's band.
  QApplication::setWindowIcon(Brand::applicationIcon());
  test::ScratchPreferences prefs;
  const auto shortcuts = PreferenceViews::shortcuts(*prefs);
  WhatsNewView view(*shortcuts, [] {});
  const QImage picture = rendered(view);
  // The grab is in device pixels, so it is divided by the ratio: 1120 by 1360 at a ratio of 2 is
  // 560 by 680.
  EXPECT_EQ(picture.size() / picture.devicePixelRatio(), QSize(560, 680));
  EXPECT_TRUE(test::matchesReferencePicture(test::halved(picture), QStringLiteral("whats-new")));
  QStringList texts;
  for (const QLabel* label : view.findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("What's new in Pictavo 1.0")));
  EXPECT_TRUE(texts.contains(QStringLiteral("You're up to date. Here's what this version brings.")));
  EXPECT_EQ(view.gotIt()->text(), QStringLiteral("Got it"));
  // The button sits near the bottom, below every row and the panel.
  EXPECT_GT(view.gotIt()->geometry().top(), view.whereToviLives()->geometry().bottom());
  // With a height of 680, the button's bottom edge must lie at 640 or lower.
  EXPECT_LE(view.height() - view.gotIt()->geometry().bottom(), 40);
  // The icon belongs to the whole application, so it is cleared for the tests that follow in this
  // process.
  QApplication::setWindowIcon(QIcon());
}

}  // namespace
}  // namespace tovi
