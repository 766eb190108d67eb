#pragma once

#include "Tovi/Icons/Glyph.h"
#include "ToviKit/Model/CaptureKind.h"

#include <QString>

#include <vector>

namespace tovi {

class ThumbnailModel;

// What a thumbnail's action bar and More menu offer, in order: titles, glyphs and the
// model action each calls. They depend on nothing but the capture, so they are worked
// out without a view.
//
//   const auto controls = ThumbnailControls::of(item.isVideo(), item.kind, model.isSaved());
struct ThumbnailControls {
  using Action = void (ThumbnailModel::*)();

  // One of the buttons before More; its title is also its tooltip.
  struct Button {
    Glyph glyph;
    QString title;
    Action action;
  };
  // A separator has no title and no action.
  struct MenuItem {
    QString title;
    Action action = nullptr;
    bool destructive = false;
  };

  // Copy, Save or Show in Folder, Trim or Edit, Pin to Screen.
  std::vector<Button> bar;
  // The More menu.
  std::vector<MenuItem> menu;

  static ThumbnailControls of(bool isVideo, CaptureKind kind, bool isSaved);
};

}  // namespace tovi
