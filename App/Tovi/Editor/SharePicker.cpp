/*
 * Builds a menu of three actions on one file and pops it up. Each action keeps its own copy of the
 * path or URL, so it still works after the caller's string is gone.
 */
#include "Tovi/Editor/SharePicker.h"

#include "Platform/FileViewer.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

namespace tovi::SharePicker {

namespace {

QString tr(const char* text) { return QCoreApplication::translate("SharePicker", text); }

}  // namespace

QMenu* menu(const QString& file, QWidget* parent) {
  auto* menu = new QMenu(parent);
  const QUrl url = QUrl::fromLocalFile(file);
  menu->addAction(tr("Open"), menu, [url] { QDesktopServices::openUrl(url); });
  menu->addAction(tr("Show in Folder"), menu, [file] { FileViewer::reveal(file); });
  menu->addAction(tr("Copy File"), menu, [url] {
    // The clipboard takes ownership of the data, so nothing deletes it here.
    auto* data = new QMimeData;
    data->setUrls({url});
    QGuiApplication::clipboard()->setMimeData(data);
  });
  return menu;
}

void show(const QString& file, QWidget* anchor) {
  QMenu* picker = menu(file, anchor);
  // popup() returns at once, so nobody waits to delete the menu; without this, closed menus would
  // pile up under the anchor.
  picker->setAttribute(Qt::WA_DeleteOnClose);
  picker->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

}  // namespace tovi::SharePicker
