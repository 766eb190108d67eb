#pragma once

#include "Tovi/Settings/SettingsPage.h"
#include "ToviKit/Model/Size.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;

namespace tovi {

class FileChip;
class FlowTokens;
class Preferences;
class SegmentedPicker;
class SettingRow;
class ToggleRow;

// The Saving page: the folder captures go to, the file-name pattern with two sample names
// that follow it as it is typed, smart names, and the image format and size.
class SavingPane : public SettingsPage {
  Q_OBJECT

 public:
  struct Services {
    // Shows a folder in the file manager.
    std::function<void(const QString& folder)> reveal;
    // The name of a program of the user's that runs now, for the sample names; none when
    // no other program shows a window.
    std::function<std::optional<QString>()> runningApplication = [] { return std::optional<QString>(); };
  };

  // What a sample name is made of besides the settings: this program's name, the program
  // a capture would be of, and the screen the page is on, in pixels and its scale.
  struct SampleSource {
    QString productName;
    QString application;
    Size pixels;
    double scale = 1;
  };

  // `prefs` must outlive the page.
  SavingPane(Preferences& prefs, Services services, QWidget* parent = nullptr);

  // Asks for the save folder in a dialog that starts at the present one; only a folder
  // the user confirms is stored, as given (neither tested nor created here: saving does).
  void chooseFolder();

  // The name a capture taken at `now` would get under the settings: a still of the whole
  // screen of `source` ("@2x" only where its scale is 2 and the size setting keeps it), or
  // a recording; the next counter.
  static QString sample(const Preferences& prefs, bool recording, const QDateTime& now,
                        const SampleSource& source);
  // `path` with a leading `home` shown as "~": only the whole home folder, at a "/" or
  // the path's end.
  static QString shownFolder(const QString& path, const QString& home);

  SettingRow* folderRow() const { return folderRow_; }
  QLabel* folderLine() const { return folderLine_; }
  QAbstractButton* chooseButton() const { return choose_; }
  QAbstractButton* revealButton() const { return reveal_; }
  QAbstractButton* systemFolderLink() const { return systemFolder_; }
  QLineEdit* patternField() const { return pattern_; }
  QAbstractButton* defaultButton() const { return default_; }
  FlowTokens* tokens() const { return tokens_; }
  FileChip* imageChip() const { return imageChip_; }
  FileChip* recordingChip() const { return recordingChip_; }
  ToggleRow* smartNamesRow() const { return smartNames_; }
  SegmentedPicker* formatPicker() const { return format_; }
  SettingRow* sizeRow() const { return sizeRow_; }
  SegmentedPicker* sizePicker() const { return size_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeFolderLine();
  QWidget* makePatternBlock();
  void refresh();

  Preferences& prefs_;
  Services services_;
  SettingRow* folderRow_ = nullptr;
  QAbstractButton* choose_ = nullptr;
  QAbstractButton* reveal_ = nullptr;
  QLabel* folderLine_ = nullptr;
  QAbstractButton* systemFolder_ = nullptr;
  QLineEdit* pattern_ = nullptr;
  QAbstractButton* default_ = nullptr;
  FlowTokens* tokens_ = nullptr;
  FileChip* imageChip_ = nullptr;
  FileChip* recordingChip_ = nullptr;
  ToggleRow* smartNames_ = nullptr;
  SegmentedPicker* format_ = nullptr;
  SettingRow* sizeRow_ = nullptr;
  SegmentedPicker* size_ = nullptr;
  // Asked when the page is made and each time it is shown, not at every keystroke.
  std::optional<QString> application_;
};

}  // namespace tovi
