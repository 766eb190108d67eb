// A settings row's information box under the real pointer on the shared X server: on the
// Saving page the pointer rests on "Name pattern" until its box shows, then goes down to a
// file-name part and clicks it. The box goes, but the part stays under the pointer and
// the click adds it; once the pointer is back above, the space closes.
#include "Tovi/Settings/SavingPane.h"

#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/DetailBox.h"
#include "Tovi/Settings/DetailReveal.h"
#include "Tovi/Settings/FlowTokens.h"
#include "Tovi/Settings/SettingRow.h"
#include "ToviKit/Settings/FileNamer.h"

#include <QAbstractButton>
#include <QVariantAnimation>
#include <QWindow>

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(SettingRowX11, AHelpTextThatGoesNeverMovesTheFileNamePartUnderThePointer) {
  test::ScratchPreferences prefs;
  SavingPane page(*prefs, {.reveal = [](const QString&) {}});
  page.resize(700, 900);
  page.show();
  ASSERT_TRUE(test::waitUntil([&] { return page.windowHandle() && page.windowHandle()->isExposed(); }));
  SettingRow* pattern = nullptr;
  for (SettingRow* row : page.findChildren<SettingRow*>()) {
    if (row->subtitle() == QStringLiteral("Click a part to add it. Every name sorts by time.")) pattern = row;
  }
  ASSERT_NE(pattern, nullptr);
  const DetailReveal* reveal = pattern->findChild<DetailReveal*>();
  const QAbstractButton* part = page.findChild<FlowTokens*>()->buttons().front();
  // The animations done and the page laid out after them.
  const auto settled = [&] {
    return reveal->findChild<QVariantAnimation*>(QStringLiteral("space"))->state() == QAbstractAnimation::Stopped &&
           reveal->findChild<QVariantAnimation*>(QStringLiteral("presence"))->state() == QAbstractAnimation::Stopped &&
           reveal->height() == reveal->space() && pattern->height() == pattern->heightForWidth(pattern->width());
  };

  test::movePointer(pattern->mapToGlobal(QPoint(80, 8)));
  ASSERT_TRUE(test::waitUntil([&] { return pattern->isDetailShown() && reveal->presence() == 1 && settled(); }))
      << "the help text never showed";
  const QPoint onPart = part->mapToGlobal(part->rect().center());

  test::movePointer(onPart);
  ASSERT_TRUE(test::waitUntil([&] { return reveal->box()->isHidden() && settled(); })) << "the help text stayed";
  EXPECT_FALSE(pattern->isDetailShown());
  EXPECT_EQ(part->mapToGlobal(part->rect().center()), onPart) << "the part moved under the pointer";
  const QString before = prefs->fileNameTemplate();
  test::click(onPart);
  EXPECT_TRUE(test::waitUntil([&] {
    return prefs->fileNameTemplate() == FlowTokens::appended(before, FileNamer::tokens().front().token);
  })) << prefs->fileNameTemplate().toStdString();

  // Above the row, on the card's caption: the space it kept closes and the part moves up.
  test::movePointer(pattern->mapToGlobal(QPoint(80, -12)));
  EXPECT_TRUE(test::waitUntil([&] { return reveal->space() == 0 && part->mapToGlobal(part->rect().center()).y() < onPart.y(); }));
}

}  // namespace
}  // namespace tovi
