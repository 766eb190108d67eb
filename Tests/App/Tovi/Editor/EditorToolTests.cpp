// The editor's tools: their names, keys, titles, the marks they draw and their icons.
#include "Tovi/Editor/EditorTool.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovi {
namespace {

using Kind = Annotation::Kind;

// Rows are matched to `allCases` by position, so a new or moved tool needs its row at the same
// place in the table.
TEST(EditorTool, EveryToolInToolbarOrder) {
  struct Row {
    const char* raw;
    char key;
    const char* title;
    // Empty for select and crop, the two tools that have no annotation kind.
    std::optional<Kind> kind;
  };
  const Row rows[] = {
      {"select", 'v', "Select", std::nullopt},
      {"arrow", 'a', "Arrow", Kind::arrow},
      {"line", 'l', "Line", Kind::line},
      {"rectangle", 'r', "Rectangle", Kind::rectangle},
      {"ellipse", 'o', "Ellipse", Kind::ellipse},
      {"text", 't', "Text", Kind::text},
      {"highlighter", 'h', "Highlighter", Kind::highlighter},
      {"pen", 'p', "Pen", Kind::pen},
      {"counter", 'n', "Step Counter", Kind::counter},
      {"blur", 'b', "Blur", Kind::blur},
      {"pixelate", 'x', "Pixelate", Kind::pixelate},
      {"magnifier", 'm', "Magnifier", Kind::magnifier},
      {"spotlight", 's', "Spotlight", Kind::spotlight},
      {"crop", 'c', "Crop", std::nullopt},
  };
  const std::vector<EditorTool> tools = allCases<EditorTool>();
  // Must be an ASSERT: with more tools than rows, the loop below would read past the end of
  // `rows`.
  ASSERT_EQ(tools.size(), std::size(rows));
  for (std::size_t i = 0; i < tools.size(); ++i) {
    const Row& row = rows[i];
    const EditorTool tool = tools[i];
    // Names the row in a failure, which would otherwise show only the differing values.
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(rawValue(tool), QLatin1String(row.raw));
    EXPECT_EQ(key(tool), QLatin1Char(row.key));
    EXPECT_EQ(title(tool), QLatin1String(row.title));
    EXPECT_EQ(kind(tool), row.kind);
    // The icon's raw name has to equal the tool's own, so renaming one means renaming the other.
    EXPECT_EQ(rawValue(glyph(tool)), QLatin1String(row.raw));
  }
}

TEST(EditorTool, ReadsExactlyTheFourteenNames) {
  for (const EditorTool tool : allCases<EditorTool>())
    EXPECT_EQ(fromRawValue<EditorTool>(rawValue(tool)), tool) << rawValue(tool).toStdString();
  // Near misses that must give no tool: the empty string, other letter case, spaces at either end,
  // a title, a shortened name and a bare key.
  for (const char* raw : {"", "Select", "ARROW", " arrow", "arrow ", "stepCounter", "Step Counter", "none",
                          "highlight", "rect", "v"})
    EXPECT_EQ(fromRawValue<EditorTool>(QString::fromLatin1(raw)), std::nullopt) << raw;
}

}  // namespace
}  // namespace tovi
