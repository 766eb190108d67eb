// The one rule for where a capture is saved and in what format, the settings read from the
// preferences handed in (never the shared ones), and a temporary export and a save of one
// item agreeing on the file they make.
#include "Tovi/Capture/SaveSettings.h"

#include "ExporterTestSupport.h"
#include "Platform/DefaultsStore.h"
#include "Support/ScratchPreferences.h"
#include "Support/TestEnvironment.h"
#include "Tovi/Capture/Exporter.h"
#include "Tovi/Common/Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

namespace tovi {
namespace {

// The stand-in of the system screenshot tool's settings emptied around each test, and the
// shared preferences put back after it.
class SaveSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    tool_ = DefaultsStore::suite(Preferences::screenshotToolSuite);
    ASSERT_TRUE(tool_ && tool_->removeDomain());
  }
  void TearDown() override {
    tool_->removeDomain();
    test::standardPreferences().resetToDefaults();
    test::standardPreferences().setFileCounter(0);
  }

  QTemporaryDir dir_;
  std::shared_ptr<DefaultsStore> tool_;
};

TEST_F(SaveSettingsTest, TheFolderAndFormatAskedForElseTheChosenOrSystemFolderAndThePreferredFormat) {
  const QString home = test::homeDir();
  ASSERT_TRUE(QDir(home).mkpath(QStringLiteral("System shots")));
  const struct {
    const char* what;
    std::optional<QString> chosen = std::nullopt;
    // The system screenshot tool's location.
    std::optional<QString> location = std::nullopt;
    std::optional<QString> folder = std::nullopt;
    std::optional<ImageFormat> format = std::nullopt;
    SaveSettings::Target target;
  } cases[] = {
      {.what = "both asked for",
       .chosen = "/chosen",
       .location = dir_.path(),
       .folder = "/asked",
       .format = ImageFormat::pdf,
       .target = {"/asked", ImageFormat::pdf}},
      {.what = "the chosen folder and the preferred format",
       .chosen = "/chosen",
       .location = dir_.path(),
       .target = {"/chosen", ImageFormat::heic}},
      {.what = "a format asked for, into the chosen folder",
       .chosen = "/chosen",
       .format = ImageFormat::png,
       .target = {"/chosen", ImageFormat::png}},
      {.what = "a chosen folder under the home folder",
       .chosen = "~/Shots",
       .target = {home + "/Shots", ImageFormat::heic}},
      {.what = "the home folder chosen", .chosen = "~", .target = {home, ImageFormat::heic}},
      {.what = "none chosen: the system's folder",
       .location = dir_.path(),
       .target = {dir_.path(), ImageFormat::heic}},
      {.what = "none chosen: the system's folder under the home folder",
       .location = "~/System shots",
       .format = ImageFormat::jpeg,
       .target = {home + "/System shots", ImageFormat::jpeg}},
      {.what = "none chosen, no system location: the Desktop",
       .target = {home + "/Desktop", ImageFormat::heic}},
      {.what = "a folder asked for is taken as it is",
       .location = dir_.path(),
       .folder = "~/asked",
       .target = {"~/asked", ImageFormat::heic}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool_->removeDomain();
    if (c.location) tool_->set(QStringLiteral("location"), *c.location);
    SaveSettings settings;
    settings.chosenFolder = c.chosen;
    settings.imageFormat = ImageFormat::heic;
    EXPECT_EQ(settings.target(c.folder, c.format), c.target);
  }
}

TEST_F(SaveSettingsTest, AreReadFromThePreferencesHandedInAndRecordTheCounterThere) {
  test::ScratchPreferences prefs;
  prefs->setSaveFolderChosen(QStringLiteral("~/Mine"));
  prefs->setImageFormat(ImageFormat::pdf);
  prefs->setFileNameTemplate(QStringLiteral("Shot {n}"));
  prefs->setSmartNames(true);
  prefs->setFileCounter(41);
  // The shared preferences say otherwise: none of them may be read.
  test::standardPreferences().setSaveFolderChosen(QStringLiteral("/shared"));
  test::standardPreferences().setImageFormat(ImageFormat::jpeg);
  test::standardPreferences().setFileCounter(7);

  const SaveSettings settings = SaveSettings::of(*prefs);
  EXPECT_EQ(settings.chosenFolder, QStringLiteral("~/Mine"));
  EXPECT_EQ(settings.imageFormat, ImageFormat::pdf);
  EXPECT_EQ(settings.fileNamer.templateText, QStringLiteral("{smart} Shot {n}"));
  EXPECT_EQ(settings.nextCounter, 42);
  EXPECT_TRUE(settings.smartNames);
  settings.recordCounter(42);
  EXPECT_EQ(prefs->fileCounter(), 42);
  EXPECT_EQ(test::standardPreferences().fileCounter(), 7);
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
        Exporter::save(item, std::nullopt, c.asked, nullptr, SaveSettings::of(*prefs));
    ASSERT_TRUE(saved) << saved.error().errorDescription().toStdString();
    const Result<QString, ExportError> exported = item->exportFile(SaveSettings::of(*prefs), c.asked);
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
        Exporter::save(test::still(1), std::nullopt, std::nullopt, nullptr, SaveSettings::of(*prefs));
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
