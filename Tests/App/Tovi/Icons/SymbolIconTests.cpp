#include "IconTestSupport.h"

#include "Support/TestEnvironment.h"
#include "Tovi/Icons/SymbolIcon.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>

using namespace tovi;

namespace {

// The index just past the bracket that closes the one before `from`, skipping string
// and character literals; the end of the text when none does.
qsizetype closingBracket(const QString& text, qsizetype from) {
  int depth = 1;
  for (qsizetype i = from; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'"' || c == u'\'') {
      for (++i; i < text.size() && text[i] != c; ++i) i += text[i] == u'\\';
    } else if (c == u'(' || c == u'[' || c == u'{') {
      ++depth;
    } else if ((c == u')' || c == u']' || c == u'}') && --depth == 0) {
      return i + 1;
    }
  }
  return text.size();
}

// Every symbol name the program's sources hand to a toast or a SymbolIcon call, or list
// in the selection toolbar's switches, with the first place it is written
// ("App/Tovi/Capture/TextCapture.cpp:55").
std::map<QString, QString> symbolNamesInSources() {
  const QRegularExpression opening(QStringLiteral(
      R"((\btoast|\bToast::show|\bSymbolIcon::\w+)\s*\(|\bstd::array<Switch,\s*\d+>\s*\w+\s*\{)"));
  const QRegularExpression name(QStringLiteral(R"re("([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
  // Line comments only: "//" right after a colon is part of an address in a string.
  const QRegularExpression comment(QStringLiteral(R"((^|\s)//[^\n]*)"));
  const QDir root(test::sourceDir());
  std::map<QString, QString> names;
  QDirIterator files(root.filePath(QStringLiteral("App")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                     QDir::Files, QDirIterator::Subdirectories);
  while (files.hasNext()) {
    const QString path = files.next();
    if (QFileInfo(path).baseName() == QStringLiteral("SymbolIcon")) continue;  // the drawings themselves
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      ADD_FAILURE() << "cannot read " << path.toStdString();
      continue;
    }
    const QString text = QString::fromUtf8(file.readAll()).replace(comment, QStringLiteral("\\1"));
    for (auto call = opening.globalMatch(text); call.hasNext();) {
      const QRegularExpressionMatch opened = call.next();
      const qsizetype end = closingBracket(text, opened.capturedEnd());
      const QString arguments = text.mid(opened.capturedEnd(), end - opened.capturedEnd());
      for (auto found = name.globalMatch(arguments); found.hasNext();) {
        const QRegularExpressionMatch literal = found.next();
        const qsizetype at = opened.capturedEnd() + literal.capturedStart();
        names.try_emplace(
            literal.captured(1),
            QStringLiteral("%1:%2").arg(root.relativeFilePath(path)).arg(text.left(at).count(u'\n') + 1));
      }
    }
  }
  return names;
}

}  // namespace

TEST(SymbolIcon, EveryNameTheProgramUsesHasAnIcon) {
  const std::map<QString, QString> used = symbolNamesInSources();
  QStringList found;
  for (const auto& [name, where] : used) found << name;
  // Toasts and toolbar switches name more than a dozen: fewer means the scan went blind.
  ASSERT_GE(used.size(), 12u) << found.join(QStringLiteral(", ")).toStdString();
  for (const auto& [name, where] : used) {
    EXPECT_TRUE(SymbolIcon::contains(name)) << name.toStdString() << " at " << where.toStdString();
  }
}

TEST(SymbolIcon, EveryDrawnSymbolIsDrawnInsideItsBox) {
  const QStringList names = SymbolIcon::names();
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end(), std::greater_equal<>()), names.end())
      << "sorted, each once";
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(SymbolIcon::contains(name));
    for (qreal scale : {1.0, 2.0}) {
      const QImage image = SymbolIcon::render(name, 18, scale);
      ASSERT_EQ(image.size(), QSize(int(18 * scale), int(18 * scale)));
      EXPECT_GT(test::coveredPixels(image), int(12 * scale * scale));
    }
    EXPECT_FALSE(test::drawsOutsideBox(*SymbolIcon::drawing(name)));
    const QIcon icon = SymbolIcon::image(name, 18);
    EXPECT_TRUE(icon.isMask());
    EXPECT_EQ(icon.name(), name);
  }
}

TEST(SymbolIcon, UnknownNamesGiveNoImage) {
  for (const char* name : {"", "keyboard ", "Keyboard", "doc.on", "not.a.symbol"}) {
    SCOPED_TRACE(name);
    const QString text = QString::fromLatin1(name);
    EXPECT_FALSE(SymbolIcon::contains(text));
    EXPECT_FALSE(SymbolIcon::drawing(text));
    EXPECT_TRUE(SymbolIcon::image(text, 18).isNull());
    EXPECT_TRUE(SymbolIcon::render(text, 18, 1).isNull());
  }
}

TEST(SymbolIcon, SameNameAndSizeGiveTheSameIcon) {
  const QIcon a = SymbolIcon::image(u"keyboard", 18);
  EXPECT_EQ(a.cacheKey(), SymbolIcon::image(u"keyboard", 18).cacheKey());
  EXPECT_NE(a.cacheKey(), SymbolIcon::image(u"keyboard", 13).cacheKey());
  EXPECT_NE(a.cacheKey(), SymbolIcon::image(u"keyboard.fill", 18).cacheKey());
}

TEST(SymbolIcon, CutOutsAreClearAndTintKeepsOnlyTheColour) {
  // A filled circle with its mark cut out: the disc is opaque, the mark is a hole.
  const QImage check = SymbolIcon::render(u"checkmark.circle.fill", 36, 1, QColor(52, 199, 89));
  EXPECT_EQ(test::alphaAt(check, 3, 9), 255);
  EXPECT_EQ(test::alphaAt(check, 7.9, 11.9), 0);
  EXPECT_EQ(QColor::fromRgba(check.pixel(6, 18)).rgb(), QColor(52, 199, 89).rgb());
  // The slash of a slashed symbol keeps a clear margin on both sides.
  const QImage mic = SymbolIcon::render(u"mic.slash.fill", 72, 1);
  EXPECT_EQ(test::alphaAt(mic, 9, 8.75), 255);   // on the slash
  EXPECT_EQ(test::alphaAt(mic, 8.06, 9.64), 0);  // 1.3 units beside it, inside the capsule
  EXPECT_EQ(test::alphaAt(mic, 7, 10), 255);     // the capsule further off
}
