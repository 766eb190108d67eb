/*
 * Checks that lines become UTF-8 bytes with a line feed after each, so an empty list gives no
 * bytes while one empty line gives a lone line feed.
 */
#include "ToviKit/Files/TextLines.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(TextLinesTest, EveryLineEndsWithALineFeed) {
  const struct {
    QStringList lines;
    // The last literal is split before its "e", which would otherwise be read as another hex digit
    // of \x9f.
    QByteArray bytes;
  } cases[] = {
      {{}, ""},
      {{""}, "\n"},
      {{"saved: yes"}, "saved: yes\n"},
      {{"before: on", "", "after: off"}, "before: on\n\nafter: off\n"},
      {{QString::fromUtf8("Größe ✓")},
       "Gr\xc3\xb6\xc3\x9f"
       "e \xe2\x9c\x93\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(TextLines::utf8(c.lines), c.bytes) << c.lines.join('|').toStdString();
}

}  // namespace
}  // namespace tovi
