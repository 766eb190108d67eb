#pragma once

#include "ToviKit/Settings/FileNamer.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;

// The settings a capture is named and saved under, handed in by whoever names or saves
// it, and where a save reports the counter it took and a smart title it found. Read when
// the save starts: a later change of the settings does not reach it. The application makes
// them from its settings for each save.
//
//   Exporter::save(item, std::nullopt, std::nullopt, &notifier, settings);
struct SaveSettings {
  // Where a capture is saved and in what format.
  struct Target {
    QString folder;
    ImageFormat format = ImageFormat::png;

    friend bool operator==(const Target&, const Target&) = default;
  };

  // The folder captures are saved in: the one the user chose, else the system's screenshot
  // folder, a leading "~" expanded.
  QString saveFolder;
  // The format when none is asked for.
  ImageFormat imageFormat = ImageFormat::png;
  FileNamer fileNamer{FileNamer::defaultTemplate()};
  // The number the next save takes.
  qint64 nextCounter = 1;
  // Whether a saved still is renamed after a title found for its content.
  bool smartNames = false;
  // Keeps the number a save took, so that the next save takes the one after it.
  std::function<void(qint64 counter)> recordCounter = [](qint64) {};
  // Appends a smart title to the searchable text of the item's history row.
  std::function<void(const std::shared_ptr<CaptureItem>& item, const QString& title)> addHistoryTitle =
      [](const std::shared_ptr<CaptureItem>&, const QString&) {};

  // The one rule for where a capture goes and in what format: `folder` when given, else
  // the save folder; `format` when given, else the preferred one.
  Target target(const std::optional<QString>& folder, std::optional<ImageFormat> format) const;
};

}  // namespace tovi
