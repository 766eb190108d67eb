// Floating thumbnails: how many, where, and the same capture shown twice.
#include "Tovi/QuickAccess/QuickAccessController.h"

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/QuickAccess/ThumbnailPanel.h"

#include "Support/ScratchPreferences.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QScreen>

namespace tovi {
namespace {

std::shared_ptr<CaptureItem> capture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::blue);
  return std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt,
                                       QDateTime::currentDateTime());
}

class QuickAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { controller_ = std::make_unique<QuickAccessController>(*prefs_); }
  void TearDown() override { controller_->closeAll(); }

  test::ScratchPreferences prefs_;
  std::unique_ptr<QuickAccessController> controller_;
};

TEST_F(QuickAccessTest, KeepsTheSixNewestStackedInTheCorner) {
  prefs_->setQuickAccessOnRight(true);
  std::vector<std::shared_ptr<CaptureItem>> items;
  for (int i = 0; i < 7; ++i) {
    items.push_back(capture(440, 140));
    controller_->show(items.back());
  }
  const auto panels = controller_->panels();
  ASSERT_EQ(panels.size(), 6u);
  EXPECT_EQ(panels.front()->item(), items[1]);
  EXPECT_EQ(panels.back()->item(), items[6]);
  // Fitted into 220 x 140 points: 220 x 70.
  EXPECT_EQ(panels.back()->size(), QSize(220, 70));
  EXPECT_TRUE(panels.back()->isVisible());

  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(panels.back()->geometry().bottomRight(), area.bottomRight() - QPoint(12, 12));
  EXPECT_EQ(panels[4]->geometry().bottom(), panels.back()->geometry().top() - 1 - 12);

  // The same capture again: no second thumbnail.
  controller_->show(items[3]);
  EXPECT_EQ(controller_->panels().size(), 6u);

  controller_->closeAll();
  EXPECT_TRUE(controller_->panels().empty());
}

TEST_F(QuickAccessTest, LeftCornerByDefault) {
  controller_->show(capture(100, 100));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(controller_->panels().size(), 1u);
  EXPECT_EQ(controller_->panels().front()->geometry().bottomLeft(), area.bottomLeft() + QPoint(12, -12));
}

}  // namespace
}  // namespace tovi
