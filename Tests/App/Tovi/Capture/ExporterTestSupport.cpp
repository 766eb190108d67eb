/*
 * Provides captures with known contents, file helpers and two fixtures for tests that save into a
 * temporary folder. The preferences are shared by the whole test program, so both fixtures reset
 * them before and after each test and choose their own save folder in between. The settings are
 * read from those preferences at each call, so a test has to change a preference before it asks
 * for them.
 */
#include "ExporterTestSupport.h"

#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include <QDir>
#include <QFile>
#include <QTimeZone>

namespace tovi::test {

namespace {

void resetPreferences() {
  Preferences& p = test::standardPreferences();
  p.resetToDefaults();
  // From 0, the first save of a test is number 1.
  p.setFileCounter(0);
}

}  // namespace

// The zone is given so that the moment does not depend on the machine's own.
QDateTime takenAt() { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()); }

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::darkCyan);
  image.setPixelColor(0, 0, Qt::red);
  return image;
}

std::shared_ptr<CaptureItem> still(double scale, QImage image) {
  return std::make_shared<CaptureItem>(CaptureKind::area, image, scale, QStringLiteral("Editor"), takenAt());
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // An assertion leaves this function only: the test is marked as failed, but the caller carries
  // on.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

std::optional<ImageFormat> formatOfBytes(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return ImageFormat::png;
  if (bytes.startsWith("\xFF\xD8\xFF")) return ImageFormat::jpeg;
  // The first four bytes hold the length of the box, so its type and brand are looked for after
  // them.
  if (bytes.mid(4, 8) == "ftypheic") return ImageFormat::heic;
  if (bytes.startsWith("%PDF-")) return ImageFormat::pdf;
  return std::nullopt;
}

void SaveTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  resetPreferences();
  // Has to follow the reset, which would put the default folder back.
  test::standardPreferences().setSaveFolderChosen(folder());
}

void SaveTest::TearDown() { resetPreferences(); }

QString SaveTest::folder() const { return folder_.path() + QStringLiteral("/Shots"); }

QString SaveTest::inFolder(const QString& name) const { return folder() + QLatin1Char('/') + name; }

QStringList SaveTest::files() const {
  // Hidden files are listed too, so a leftover with a dotted name shows up. A folder that does not
  // exist gives an empty list.
  return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

SaveSettings SaveTest::settings() const {
  SaveSettings settings = PreferenceViews::save(test::standardPreferences());
  settings.addHistoryTitle = historyTitle;
  return settings;
}

QString SaveTest::saved(const std::shared_ptr<CaptureItem>& item, std::optional<ImageFormat> format,
                        Notifier* announce) const {
  const Result<QString, Exporter::SaveError> result =
      Exporter::save(item, std::nullopt, format, announce, settings());
  if (!result) {
    // ASSERT macros need a function that returns void, so the failure is added by hand and the
    // caller gets an empty path.
    ADD_FAILURE() << result.error().errorDescription().toStdString();
    return {};
  }
  return result.value();
}

void SavedFileTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  resetPreferences();
  test::standardPreferences().setSaveFolderChosen(dir_.path());
}

void SavedFileTest::TearDown() { resetPreferences(); }

QString SavedFileTest::path(const QString& name) const { return dir_.filePath(name); }

QStringList SavedFileTest::files() const {
  return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

SaveSettings SavedFileTest::settings() const { return PreferenceViews::save(test::standardPreferences()); }

std::shared_ptr<CaptureItem> SavedFileTest::recording(CaptureKind kind) const {
  writeFile(path("clip.mp4"), "movie bytes");
  writeFile(path("clip.gif"), "GIF89a bytes");
  auto made = std::make_shared<CaptureItem>(kind, picture(), 2, std::nullopt, takenAt());
  made->videoURL = path("clip.mp4");
  // The movie is set for both kinds; clip.gif is written either way but linked for a GIF recording
  // only.
  if (kind == CaptureKind::gif) made->gifURL = path("clip.gif");
  return made;
}

}  // namespace tovi::test
