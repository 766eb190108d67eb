#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

namespace tovi {

class EditorWindowController;

// The widget of the toolbar's Share button, once it is laid out: the picker opens below it.
struct ShareAnchor {
  QPointer<QWidget> view;
};

// What the editor's toolbar holds of its window: a weak link, so the toolbar never keeps a
// closed editor alive and its commands do nothing once the window is gone, and the Share
// button's anchor, kept for the toolbar's whole life. Main thread only.
struct EditorActions {
  QPointer<EditorWindowController> controller;
  std::shared_ptr<ShareAnchor> shareAnchor = std::make_shared<ShareAnchor>();

  // Shares the capture from below the Share button (from the pointer before the button is
  // laid out); nothing once the window is gone.
  void share() const;
  void pin() const;
  void save() const;
  void saveAs() const;
  void copy() const;
  void done() const;
};

}  // namespace tovi
