/*
 * Works out, from three facts about a capture, the ordered buttons and menu entries of its
 * thumbnail, each paired with a pointer to the ThumbnailModel member that carries it out. Nothing
 * is called or kept here; the view connects the pointers itself and asks again when a title may
 * have changed.
 */
#include "Tovi/QuickAccess/ThumbnailControls.h"

#include "Tovi/QuickAccess/ThumbnailModel.h"

#include <QCoreApplication>

namespace tovi {

namespace {

// The view's own texts.
QString tr(const char* text) { return QCoreApplication::translate("tovi::ThumbnailView", text); }

}  // namespace

// `isSaved` changes one title and nothing else. The number and order of entries and their actions
// follow from `isVideo` and `kind`, so the view can refresh its buttons by index.
ThumbnailControls ThumbnailControls::of(bool isVideo, CaptureKind kind, bool isSaved) {
  ThumbnailControls controls;
  controls.bar = {
      {Glyph::copy, tr("Copy"), &ThumbnailModel::copy},
      {Glyph::save, isSaved ? tr("Show in Folder") : tr("Save"), &ThumbnailModel::save},
      isVideo ? Button{Glyph::trim, tr("Trim"), &ThumbnailModel::edit}
              : Button{Glyph::pen, tr("Edit"), &ThumbnailModel::edit},
      {Glyph::pin, tr("Pin to Screen"), &ThumbnailModel::pin},
  };
  controls.menu.push_back({tr("Save As\u2026"), &ThumbnailModel::saveAs});
  if (isVideo) {
    // A GIF capture's own GIF is the file a conversion would replace first.
    if (kind != CaptureKind::gif) controls.menu.push_back({tr("Make a GIF"), &ThumbnailModel::makeGIF});
    controls.menu.push_back({tr("Compact for Messengers"), &ThumbnailModel::compact});
  } else {
    controls.menu.push_back({tr("Copy Text"), &ThumbnailModel::copyText});
    controls.menu.push_back({tr("Hide Sensitive Data"), &ThumbnailModel::hideSensitive});
  }
  controls.menu.push_back({tr("Show in History"), &ThumbnailModel::showInHistory});
  // The null action of a default entry is what marks a separator.
  controls.menu.push_back({});
  controls.menu.push_back({tr("Delete"), &ThumbnailModel::deleteItem, true});
  return controls;
}

}  // namespace tovi
