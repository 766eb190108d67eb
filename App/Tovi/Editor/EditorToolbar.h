#pragma once

#include "Tovi/Editor/EditorActions.h"
#include "Tovi/Editor/EditorTool.h"

#include <QWidget>

#include <map>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tovi {

class BackgroundControls;
class ColorSwatch;
class EditorModel;
class TextStyleBar;

// The bar above an editor's canvas: the tools, the style controls, undo and redo; the
// capture's commands, or the crop bar while cropping; the output commands; and, for text,
// the text style row. It holds no editing logic: each control writes the model or runs a
// window command through `actions` (nothing once the window is gone), and every state is
// redrawn from the model's signals. Main thread only.
class EditorToolbar final : public QWidget {
  Q_OBJECT

 public:
  static const std::vector<EditorTool>& drawingTools();
  static const std::vector<EditorTool>& effectTools();

  EditorToolbar(EditorModel& model, EditorActions actions, QWidget* parent = nullptr);

  QToolButton* toolButton(EditorTool tool) const { return tools_.at(tool); }
  // The swatches, size picker, fill and smart pen; dimmed while they style nothing.
  QWidget* styleControls() const { return style_; }
  // The opacity the style controls are drawn at.
  qreal styleOpacity() const;
  const std::vector<ColorSwatch*>& swatches() const { return swatches_; }
  QComboBox* sizePicker() const { return size_; }
  QToolButton* fillToggle() const { return fill_; }
  QToolButton* smartPenToggle() const { return smartPen_; }
  QToolButton* undoButton() const { return undo_; }
  QToolButton* redoButton() const { return redo_; }

  // Hide Sensitive Data, Copy Text, Background and the background style button.
  QWidget* captureCommands() const { return captureCommands_; }
  QPushButton* hideSensitiveButton() const { return hideSensitive_; }
  QPushButton* copyTextButton() const { return copyText_; }
  QPushButton* backgroundToggle() const { return background_; }
  QToolButton* backgroundStyleButton() const { return backgroundStyle_; }
  // The pop-up holding the background panel.
  QWidget* backgroundPopup() const { return popup_; }

  QWidget* cropBar() const { return cropBar_; }
  QPushButton* trimButton() const { return trim_; }
  QPushButton* resetButton() const { return reset_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* applyCropButton() const { return applyCrop_; }

  QToolButton* pinButton() const { return pin_; }
  QToolButton* shareButton() const { return share_; }
  QToolButton* saveButton() const { return save_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* doneButton() const { return done_; }

  // The text style bar, shown while the model shows it; its row keeps its room while it is
  // hidden.
  QWidget* textRow() const { return textRow_; }
  // Holds the tools the row has no room for, shown while it holds any.
  QToolButton* moreToolsButton() const { return moreTools_; }
  // The menu's entry for `tool`, visible while the tool's button is not.
  QAction* moreToolsAction(EditorTool tool) const { return moreToolsActions_.at(tool); }
  QLabel* cropHint() const { return cropHint_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* toolGroup(const std::vector<EditorTool>& tools);
  QToolButton* makeMoreTools(QWidget* parent);
  QWidget* makeStyleControls();
  QWidget* makeCaptureCommands();
  QWidget* makeCropBar();
  QWidget* makeOutputCommands();
  void showModel();
  void showBackgroundPanel();
  // Hides what the bar's width has no room for: tools into the More Tools menu, the crop hint.
  void fitRows();
  // Below the style button, centred on it.
  void placePopup();

  EditorModel& model_;
  EditorActions actions_;
  QWidget* toolRow_ = nullptr;
  QWidget* actionRow_ = nullptr;
  std::map<EditorTool, QToolButton*> tools_;
  QToolButton* moreTools_ = nullptr;
  std::map<EditorTool, QAction*> moreToolsActions_;
  QWidget* style_ = nullptr;
  std::vector<ColorSwatch*> swatches_;
  QComboBox* size_ = nullptr;
  QToolButton* fill_ = nullptr;
  QToolButton* smartPen_ = nullptr;
  QToolButton* undo_ = nullptr;
  QToolButton* redo_ = nullptr;
  QWidget* captureCommands_ = nullptr;
  QPushButton* hideSensitive_ = nullptr;
  QPushButton* copyText_ = nullptr;
  QPushButton* background_ = nullptr;
  QToolButton* backgroundStyle_ = nullptr;
  QWidget* popup_ = nullptr;
  QWidget* cropBar_ = nullptr;
  QLabel* cropHint_ = nullptr;
  QPushButton* trim_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* applyCrop_ = nullptr;
  QToolButton* pin_ = nullptr;
  QToolButton* share_ = nullptr;
  QToolButton* save_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* done_ = nullptr;
  QWidget* textRow_ = nullptr;
};

}  // namespace tovi
