// Every writer of the application puts its files in place the one crash-safe way: when
// the file system cuts a write short, each says so and leaves its folder as it was, the
// old file whole and no temporary file beside it.
#include "ExporterTestSupport.h"
#include "Platform/DefaultsStore.h"
#include "Support/FileSizeLimit.h"
#include "Tovi/Capture/Exporter.h"
#include "ToviKit/Imaging/ImageEncoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace tovi {
namespace {

// Every entry of the folder, hidden ones included.
QStringList entries(const QTemporaryDir& folder) {
  return QDir(folder.path())
      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

TEST(AtomicWriters, AWriteCutShortIsReportedAndLeavesTheFolderAsItWas) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The suite keeps the file it was opened with.
  qputenv(DefaultsStore::directoryVariable, QFile::encodeName(folder.path()));
  const std::shared_ptr<DefaultsStore> store = DefaultsStore::suite(QStringLiteral("writers"));
  qunsetenv(DefaultsStore::directoryVariable);
  ASSERT_TRUE(store->set(QStringLiteral("k"), 1));
  const QString picture = folder.filePath(QStringLiteral("picture.png"));
  const std::shared_ptr<CaptureItem> item = test::still();

  const struct {
    const char* what;
    // The file it writes over, or next to for a new name.
    QString file;
    // Whether the writer reported the file written.
    std::function<bool()> write;
  } cases[] = {
      {"a setting", store->filePath(), [&] { return store->set(QStringLiteral("k"), 2); }},
      {"an encoded image", picture,
       [&] { return !ImageEncoder::write(test::picture(), picture, ImageFormat::png, 1); }},
      {"a capture's picture (Save As)", picture,
       [&] { return bool(item->writePicture(ImageFormat::png, picture)); }},
      {"a save under a new name", picture,
       [&] {
         return bool(Exporter::saveUnchecked(item, folder.path(), ImageFormat::png, nullptr, SaveSettings{}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::writeFile(picture, "old picture");
    const QByteArray old = test::readFile(c.file);
    const QStringList before = entries(folder);
    bool written = true;
    {
      // Some bytes of the temporary file are written before the rest is refused.
      const test::FileSizeLimit fullDisk(16);
      written = c.write();
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(entries(folder), before);
    EXPECT_EQ(test::readFile(c.file), old);
  }
}

}  // namespace
}  // namespace tovi
