// The handwriting font is registered once per process.
#include "Tovi/Common/Fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

namespace tovi {
namespace {

TEST(Fonts, RegistersTheHandwritingFaceOnce) {
  EXPECT_TRUE(Fonts::registerFonts().contains(QStringLiteral("Caveat")));
  EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Caveat")));
  EXPECT_TRUE(Fonts::registerFonts().isEmpty());
}

}  // namespace
}  // namespace tovi
