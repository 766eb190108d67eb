// The share menu: what it offers for a file, and the file it puts on the clipboard.
#include "Tovi/Editor/SharePicker.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

TEST(SharePicker, OffersOpenShowInFolderAndCopyFile) {
  QTemporaryDir folder;
  const QString file = folder.filePath(QStringLiteral("Shot 001.png"));
  const std::unique_ptr<QMenu> menu(SharePicker::menu(file, nullptr));
  QStringList titles;
  for (const QAction* action : menu->actions()) titles << action->text();
  EXPECT_EQ(titles, (QStringList{"Open", "Show in Folder", "Copy File"}));

  QGuiApplication::clipboard()->clear();
  menu->actions().at(2)->trigger();
  const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(copied, nullptr);
  EXPECT_TRUE(copied->hasFormat(QStringLiteral("text/uri-list")));
  EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(file)});
}

}  // namespace
}  // namespace tovi
