// The one rule for where a capture is saved and in what format, and a temporary export and
// a save of one item agreeing on the file they make under the settings of the preferences
// handed in (never the shared ones).
#include "Tovi/Capture/SaveSettings.h"

#include "ExporterTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

namespace tovi {
namespace {

// The shared preferences put back after each test.
class SaveSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  void TearDown() override {
    test::standardPreferences().resetToDefaults();
    test::standardPreferences().setFileCounter(0);
  }

  QTemporaryDir dir_;
};

TEST(SaveSettings, TheFolderAndFormatAskedForElseTheSaveFolderAndThePreferredFormat) {
  const struct {
    const char* what;
    std::optional<QString> folder = std::nullopt;
    std::optional<ImageFormat> format = std::nullopt;
    SaveSettings::Target target;
  } cases[] = {
      {.what = "both asked for",
       .folder = "/asked",
       .format = ImageFormat::pdf,
       .target = {"/asked", ImageFormat::pdf}},
      {.what = "neither asked for", .target = {"/shots", ImageFormat::heic}},
      {.what = "a format asked for, into the save folder",
       .format = ImageFormat::png,
       .target = {"/shots", ImageFormat::png}},
      {.what = "a folder asked for is taken as it is",
       .folder = "~/asked",
       .target = {"~/asked", ImageFormat::heic}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SaveSettings settings;
    settings.saveFolder = QStringLiteral("/shots");
    settings.imageFormat = ImageFormat::heic;
    EXPECT_EQ(settings.target(c.folder, c.format), c.target);
  }
}

TEST_F(SaveSettingsTest, ATemporaryExportAndASaveMakeTheSameFile) {
  test::ScratchPreferences prefs;
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  prefs->setImageFormat(ImageFormat::heic);
  prefs->setFileCounter(41);
  // Anything read from the shared preferences would show in the name or the format.
  test::standardPreferences().setImageFormat(ImageFormat::jpeg);
  test::standardPreferences().setFileNameTemplate(QStringLiteral("Shared {n}"));
  const struct {
    const char* what;
    std::optional<ImageFormat> asked;
    const char* name;
    ImageFormat format;
  } cases[] = {
      {"the preferred format", std::nullopt, "Shot 042@2x.heic", ImageFormat::heic},
      {"PNG asked for", ImageFormat::png, "Shot 043@2x.png", ImageFormat::png},
      {"PDF asked for", ImageFormat::pdf, "Shot 044@2x.pdf", ImageFormat::pdf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    prefs->setSaveFolderChosen(dir_.filePath(QString::fromUtf8(c.what)));
    const std::shared_ptr<CaptureItem> item = test::still(2);
    const Result<QString, Exporter::SaveError> saved =
        Exporter::save(item, std::nullopt, c.asked, nullptr, PreferenceViews::save(*prefs));
    ASSERT_TRUE(saved) << saved.error().errorDescription().toStdString();
    const Result<QString, ExportError> exported = item->exportFile(PreferenceViews::save(*prefs), c.asked);
    ASSERT_TRUE(exported) << exported.error().description().toStdString();
    EXPECT_EQ(saved.value(), dir_.filePath(QString::fromUtf8(c.what)) + QLatin1Char('/') + c.name);
    EXPECT_EQ(QFileInfo(exported.value()).fileName(), c.name);
    EXPECT_EQ(test::formatOfBytes(test::readFile(saved.value())), c.format);
    EXPECT_EQ(test::formatOfBytes(test::readFile(exported.value())), c.format);
    QDir(item->exportFolder()).removeRecursively();
  }
  EXPECT_EQ(test::standardPreferences().fileCounter(), 0) << "counted in the preferences handed in";
  EXPECT_EQ(prefs->fileCounter(), 44);
}

// A counter at the largest number stays there: the next files are named with it (the same
// name made unique), never with a negative one, and no arithmetic overflows on the way.
TEST_F(SaveSettingsTest, TheCounterAtItsLargestStaysThere) {
  test::ScratchPreferences prefs;
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  prefs->setImageFormat(ImageFormat::png);
  prefs->setSaveFolderChosen(dir_.path());
  constexpr qint64 largest = std::numeric_limits<qint64>::max();
  prefs->setFileCounter(largest - 1);
  QStringList names;
  for (int i = 0; i < 3; ++i) {
    const Result<QString, Exporter::SaveError> saved =
        Exporter::save(test::still(1), std::nullopt, std::nullopt, nullptr, PreferenceViews::save(*prefs));
    ASSERT_TRUE(saved) << saved.error().errorDescription().toStdString();
    names << QFileInfo(saved.value()).fileName();
    EXPECT_EQ(prefs->fileCounter(), largest);
  }
  EXPECT_EQ(names, (QStringList{"Shot 9223372036854775807.png", "Shot 9223372036854775807 2.png",
                                "Shot 9223372036854775807 3.png"}));
  EXPECT_EQ(prefs->nextFileCounter(), largest);
}

}  // namespace
}  // namespace tovi
