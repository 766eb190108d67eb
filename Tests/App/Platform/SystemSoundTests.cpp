/*
 * Checks that sounds are found by exact name and that playing goes through a replaceable player,
 * which is state shared by the whole process.
 */
#include "Platform/SystemSound.h"

#include <gtest/gtest.h>

#include <QFile>

#include <vector>

namespace tovi {
namespace {

TEST(SystemSound, FindsOnlySoundsItHas) {
  const std::optional<QString> tink = SystemSound::file(QStringLiteral("Tink"));
  ASSERT_TRUE(tink.has_value());
  QFile file(*tink);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(12).startsWith("RIFF"));
  // Case, paths and file extensions all count: a near miss finds nothing.
  for (const char* name : {"", "Nope", "tink", "../Sounds/Tink", "Tink.wav"})
    EXPECT_FALSE(SystemSound::file(QString::fromLatin1(name)).has_value()) << name;
}

TEST(SystemSound, PlaysExistingSoundsThroughThePlayerInPlace) {
  std::vector<QString> heard;
  const SystemSound::Player before =
      SystemSound::setPlayer([&](const QString& name) { heard.push_back(name); });
  EXPECT_FALSE(before);
  SystemSound::play(QStringLiteral("Tink"));
  SystemSound::play(QStringLiteral("Missing"));
  SystemSound::play(QStringLiteral("Tink"));
  EXPECT_EQ(heard, (std::vector<QString>{"Tink", "Tink"}));
  // Returns the player installed above and removes it. That lambda holds a reference to the local
  // vector, so it must not stay installed after the test.
  EXPECT_TRUE(SystemSound::setPlayer({}));
  // Without an audio device the real output stays silent rather than failing.
  SystemSound::play(QStringLiteral("Tink"));
  EXPECT_EQ(heard.size(), 2u);
}

}  // namespace
}  // namespace tovi
