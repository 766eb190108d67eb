#pragma once

#include "ToviKit/Imaging/EncodedPicture.h"

#include <QMimeData>

#include <memory>

namespace tovi {

// A still on the clipboard as PNG, then TIFF. Nothing is encoded until a program asks:
// PNG comes from the picture's shared encodings (the bytes a save wrote, when it saved
// PNG), TIFF is made on each request. A null picture offers nothing. Main thread only.
class PictureMimeData : public QMimeData {
  Q_OBJECT

 public:
  explicit PictureMimeData(std::shared_ptr<EncodedPicture> picture);

  QStringList formats() const override;
  bool hasFormat(const QString& mimeType) const override;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

 private:
  std::shared_ptr<EncodedPicture> picture_;
};

}  // namespace tovi
