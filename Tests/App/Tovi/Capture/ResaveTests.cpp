// Resaving an edited still over its file: the bytes written match the file's extension,
// and every file that is no saved still's image is left as it was.
#include "Tovi/Capture/Resave.h"

#include "ExporterTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

using test::formatOfBytes;
using test::still;
const auto read = &test::readFile;
const auto write = &test::writeFile;

class ResaveTest : public test::SavedFileTest {};

TEST_F(ResaveTest, ResaveWritesTheFormatTheExtensionNames) {
  const struct {
    const char* name;
    ImageFormat format;
  } cases[] = {
      {"shot.png", ImageFormat::png},   {"shot.PNG", ImageFormat::png},   {"shot.jpg", ImageFormat::jpeg},
      {"shot.JPG", ImageFormat::jpeg},  {"shot.jpeg", ImageFormat::jpeg}, {"shot.heic", ImageFormat::heic},
      {"shot.HEIF", ImageFormat::heic}, {"shot.pdf", ImageFormat::pdf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::shared_ptr<CaptureItem> item = still(2);
    // Plain text, so the format check below can pass only if the file was written anew.
    write(path(c.name), "saved before the edit");
    item->savedURL = path(c.name);
    item->savedCounter = 4;
    // The written picture is 16 by 10 like the crop, though the item is made with still(2): the
    // crop is taken in picture pixels.
    item->document.crop = Rect(2, 2, 16, 10);
    Resave::resave(*item);
    const QByteArray bytes = read(path(c.name));
    EXPECT_EQ(formatOfBytes(bytes), c.format);
    if (c.format != ImageFormat::pdf) {
      const auto decoded = ImageEncoder::decode(bytes);
      ASSERT_TRUE(decoded.hasValue());
      EXPECT_EQ(decoded.value().size(), QSize(16, 10)) << "the edited picture";
    }
    EXPECT_EQ(item->savedURL, path(c.name));
    // A resave is no new save: the item keeps its number, and the preferences' counter is still 0
    // at the end.
    EXPECT_EQ(item->savedCounter, 4);
    // Each file is removed so that the listing after the loop shows leftovers alone.
    ASSERT_TRUE(QFile::remove(path(c.name)));
  }
  EXPECT_EQ(test::standardPreferences().fileCounter(), 0);
  EXPECT_TRUE(files().isEmpty()) << "no temporary file is left behind";
}

TEST_F(ResaveTest, ResaveLeavesEveryOtherFileAsItWas) {
  // An extension that names no image format, a recording, and a picture that cannot be encoded.
  const auto edited = [](std::shared_ptr<CaptureItem> item, const QString& file) {
    item->savedURL = file;
    // The crop gives the item an edit, so an untouched file isn't down to there being nothing to
    // write.
    item->document.crop = Rect(0, 0, 5, 5);
    return item;
  };
  // The recording is put on a .png path, so the extension would allow a write and it is the item's
  // kind that rules it out. The dotted name is the opposite: what follows its last dot is 05@2x,
  // which names no format.
  std::shared_ptr<CaptureItem> video = recording(CaptureKind::recording);
  const struct {
    const char* what;
    QString file;
    std::shared_ptr<CaptureItem> item;
  } cases[] = {
      {"tiff", path("shot.tiff"), edited(still(), path("shot.tiff"))},
      {"no extension", path("shot"), edited(still(), path("shot"))},
      {"a dotted name", path("shot 03.04.05@2x"), edited(still(), path("shot 03.04.05@2x"))},
      {"a recording", path("saved.png"), edited(video, path("saved.png"))},
      {"nothing to encode", path("empty.png"),
       [&] {
         // A null picture on a .png path fails in the encoder, and the bytes already in the file
         // must survive that.
         auto item = still(1, QImage());
         item->savedURL = path("empty.png");
         return item;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.file, "left alone");
    Resave::resave(*c.item);
    EXPECT_EQ(read(c.file), "left alone");
    EXPECT_EQ(c.item->savedURL, c.file);
  }

  // Never saved, or its file deleted: nothing is made.
  const QStringList before = files();
  Resave::resave(*still());
  // Edited and on a .png path, so the missing file alone is what stops the write.
  Resave::resave(*edited(still(), path("deleted.png")));
  EXPECT_EQ(files(), before);
}

}  // namespace
}  // namespace tovi
