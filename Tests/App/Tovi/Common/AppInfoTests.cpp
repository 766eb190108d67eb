// The application's name, version and build: what the build records, and the fallbacks
// for entries that are missing or not strings.
#include "Tovi/Common/AppInfo.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// The calls without arguments read the entries recorded by the build. The values are fixed here,
// so a new version or build number has to be entered in this test too.
TEST(AppInfo, ReportsWhatTheBuildRecorded) {
  EXPECT_EQ(AppInfo::name(), QStringLiteral("Pictavo"));
  EXPECT_EQ(AppInfo::version(), QStringLiteral("1.0"));
  EXPECT_EQ(AppInfo::build(), QStringLiteral("1"));
}

TEST(AppInfo, FallsBackOnlyForMissingOrNonStringEntries) {
  struct Case {
    const char* name;
    QVariantMap info;
    QString name_, version, build;
  };
  // Each entry falls back on its own, so a missing version leaves a recorded build of 9 alone. An
  // empty string is still a string and is kept. A number or a boolean is not converted: a
  // DisplayName of 7 gives "Pictavo", not "7".
  const Case cases[] = {
      {"nothing recorded", {}, "Pictavo", "1.0", "1"},
      {"all recorded",
       {{"DisplayName", "Shots"}, {"ShortVersion", "2.3b"}, {"Build", "417"}},
       "Shots",
       "2.3b",
       "417"},
      {"empty strings are kept", {{"DisplayName", ""}, {"ShortVersion", ""}, {"Build", ""}}, "", "", ""},
      {"other kinds count as missing",
       {{"DisplayName", 7}, {"ShortVersion", 2.5}, {"Build", true}},
       "Pictavo",
       "1.0",
       "1"},
      {"only the version taken away", {{"DisplayName", "Pictavo"}, {"Build", "9"}}, "Pictavo", "1.0", "9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppInfo::name(c.info), c.name_) << c.name;
    EXPECT_EQ(AppInfo::version(c.info), c.version) << c.name;
    EXPECT_EQ(AppInfo::build(c.info), c.build) << c.name;
  }
}

}  // namespace
}  // namespace tovi
