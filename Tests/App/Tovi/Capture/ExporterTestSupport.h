#pragma once

#include "Tovi/Capture/CaptureItem.h"
#include "Tovi/Capture/SaveSettings.h"

#include "Support/FakeNotifier.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// Captures, files and folders for the tests of saving and copying captures.
namespace tovi::test {

// The capture time of every item made here: 2026-01-02 03:04:05 UTC.
QDateTime takenAt();

// A dark cyan picture with a red top-left pixel.
QImage picture(int width = 40, int height = 30);

// An area capture of `image` from the application "Editor", taken at takenAt().
std::shared_ptr<CaptureItem> still(double scale = 1, QImage image = picture());

// The file's bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);
// Makes or overwrites the file with `bytes`; a failure fails the test.
void writeFile(const QString& path, const QByteArray& bytes);

// The image format the bytes of a file are in, judged by their opening bytes alone.
std::optional<ImageFormat> formatOfBytes(const QByteArray& bytes);

// Saves into "Shots" (not made yet) in a temporary folder, the save folder chosen; the
// shared preferences at their defaults and the file counter at 0 before and after.
class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString folder() const;
  QString inFolder(const QString& name) const;
  QStringList files() const;

  // The shared preferences as the application hands them to a save, titles going to
  // historyTitle.
  SaveSettings settings() const;
  // A successful save's path, announced to `announce` when given; fails the test otherwise.
  QString saved(const std::shared_ptr<CaptureItem>& item, std::optional<ImageFormat> format = std::nullopt,
                Notifier* announce = nullptr) const;

  // Hears the smart titles a save finds for items in the history.
  std::function<void(const std::shared_ptr<CaptureItem>& item, const QString& title)> historyTitle =
      [](const std::shared_ptr<CaptureItem>&, const QString&) {};
  // Hears what the saves announce.
  FakeNotifier notifier;
  QTemporaryDir folder_;
};

// Files written straight into a temporary folder, chosen as the save folder; the shared
// preferences at their defaults and the file counter at 0 before and after.
class SavedFileTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString path(const QString& name) const;
  QStringList files() const;
  // The shared preferences as the application hands them to Save As.
  SaveSettings settings() const;
  // A recording of `kind` made from clip.mp4 ("movie bytes") and, for a GIF recording,
  // clip.gif ("GIF89a bytes"), both written here afresh.
  std::shared_ptr<CaptureItem> recording(CaptureKind kind) const;

  QTemporaryDir dir_;
};

}  // namespace tovi::test
