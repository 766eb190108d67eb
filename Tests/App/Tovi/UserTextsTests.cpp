// Every text the program can show says what is true on Linux: no word names macOS, the
// Mac, its Finder, Dock or menu bar, its settings, Retina screens, Apple or iCloud, no key
// is written with a Mac key sign, and nothing speaks of a former name. The texts are
// collected from the sources themselves (every string literal of App/ and Sources/, which
// holds every tr() text and every label written without one) and from the README.
#include "Support/TestEnvironment.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace tovi {
namespace {

// One string as the source writes it, adjacent literals joined, escapes decoded.
struct Text {
  int line;
  QString text;
};

bool isIdentifierChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The text of an ordinary literal's body with its escapes decoded.
QString decoded(QStringView body) {
  QString text;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (body[i] != u'\\' || i + 1 == body.size()) {
      text += body[i];
      continue;
    }
    const QChar e = body[++i];
    const auto hex = [&](int digits) {
      const char32_t code = body.mid(i + 1, digits).toUInt(nullptr, 16);
      i += digits;
      text += QString::fromUcs4(&code, 1);
    };
    if (e == u'u')
      hex(4);
    else if (e == u'U')
      hex(8);
    else if (e == u'n')
      text += u'\n';
    else if (e == u't')
      text += u'\t';
    else
      text += e;  // \" \' \\ and the rest stand for themselves here
  }
  return text;
}

// Every string literal of a C++ source, comments, character literals and #include lines
// left out; literals separated only by blanks or comments are one text, as the compiler
// joins them.
std::vector<Text> stringLiterals(const QString& source) {
  std::vector<Text> texts;
  bool joining = false;
  qsizetype i = 0;
  const qsizetype n = source.size();
  const auto lineAt = [&](qsizetype at) { return int(source.first(at).count(u'\n')) + 1; };
  const auto skipQuoted = [&](QChar quote) {  // i at the opening quote; returns the body
    const qsizetype start = ++i;
    while (i < n && source[i] != quote) i += source[i] == u'\\' ? 2 : 1;
    return QStringView(source).mid(start, std::min(i++, n) - start);
  };
  const auto add = [&](qsizetype at, const QString& text) {
    if (joining)
      texts.back().text += text;
    else
      texts.push_back({lineAt(at), text});
    joining = true;
  };
  while (i < n) {
    const QChar c = source[i];
    if (c.isSpace()) {
      ++i;
    } else if (source.mid(i, 2) == u"//") {
      i = source.indexOf(u'\n', i);
      if (i < 0) i = n;
    } else if (source.mid(i, 2) == u"/*") {
      const qsizetype end = source.indexOf(u"*/", i + 2);
      i = end < 0 ? n : end + 2;
    } else if (c == u'#' && source.mid(i, 8) == u"#include") {
      i = source.indexOf(u'\n', i);
      if (i < 0) i = n;
      joining = false;
    } else if (c == u'"') {
      const qsizetype at = i;
      add(at, decoded(skipQuoted(u'"')));
    } else if (c == u'\'') {
      skipQuoted(u'\'');
      joining = false;
    } else if (isIdentifierChar(c)) {
      // A word or a number (digit separators included), or the prefix of a literal.
      const qsizetype start = i;
      while (i < n && (isIdentifierChar(source[i]) || (source[i] == u'\'' && c.isDigit()))) ++i;
      const QStringView word = QStringView(source).mid(start, i - start);
      if (i < n && source[i] == u'"' && word.endsWith(u'R') && word.size() <= 3) {
        // R"delimiter( ... )delimiter"
        const qsizetype open = source.indexOf(u'(', i);
        const QString close = u')' + source.mid(i + 1, open - i - 1) + u'"';
        const qsizetype end = source.indexOf(close, open);
        add(start, source.mid(open + 1, end - open - 1));
        i = end + close.size();
      } else if (i < n && source[i] == u'"' && word.size() <= 2) {
        continue;  // u8"", u"", U"", L"": the literal follows
      } else {
        joining = false;
      }
    } else {
      ++i;
      joining = false;
    }
  }
  return texts;
}

// What no text may say, and why each is checked.
struct Word {
  QRegularExpression pattern;
  const char* what;
};

const std::vector<Word>& words() {
  static const std::vector<Word> list = [] {
    std::vector<Word> w;
    const auto add = [&](const char* pattern, const char* what) {
      w.push_back({QRegularExpression(QString::fromUtf8(pattern)), what});
    };
    add(R"(macOS|OS X)", "macOS");
    add(R"(\bMacs?\b|\bMac's\b)", "the Mac");
    add(R"(\bFinder\b)", "Finder (the file manager)");
    add(R"(\bDock\b)", "the Dock");
    add(R"((?i)\bmenu bar\b)", "the menu bar (the tray)");
    add(R"(System Settings|System Preferences|Privacy & Security)",
        "the Mac's settings (the desktop's settings)");
    add(R"(\bRetina\b)", "Retina (a 2x screen)");
    add(R"(\bApple\b|\bApple's\b)", "Apple");
    add(R"(\biCloud\b)", "iCloud");
    add(R"([⌘⌥⌃⇧⌫⌦⎋↩⇥⇞⇟↖↘])", "Mac key signs (Ctrl, Alt, Shift, Super, Return...)");
    add(R"(\bTovi is now\b|\bformerly\b)", "a former name");
    return w;
  }();
  return list;
}

// Names the program keeps but never shows: keys of the settings stores.
const QStringList notShown{QStringLiteral("AppleSymbolicHotKeys"), QStringLiteral("downscaleRetina")};

// "file:line: text (says what)" for every text of `source` that says a checked word.
QStringList offences(const QString& file, const std::vector<Text>& texts) {
  QStringList found;
  for (const Text& t : texts) {
    if (notShown.contains(t.text)) continue;
    for (const Word& word : words()) {
      if (t.text.contains(word.pattern))
        found << QStringLiteral("%1:%2: %3 (says %4)")
                     .arg(file)
                     .arg(t.line)
                     .arg(t.text, QString::fromUtf8(word.what));
    }
  }
  return found;
}

QString contents(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

TEST(UserTexts, TheLiteralsOfASourceAreFoundAsTheCompilerJoinsThem) {
  const QString source = QStringLiteral(
      "#include \"Mac/Finder.h\"\n"
      "// \"macOS\" in a comment\n"
      "const auto a = tr(\"Show in \" /* joined */ \"Folder\");\n"
      "const char c = '\"'; int n = 1'000;\n"
      "auto b = QStringLiteral(R\"x(a \"raw\" (text))x\"); auto d = u\"\\u2318C\";\n"
      "/* \"dock\" */ auto e = L\"\\\"quoted\\\"\" \"\";\n");
  const std::vector<Text> texts = stringLiterals(source);
  std::vector<std::pair<int, QString>> got;
  for (const Text& t : texts) got.emplace_back(t.line, t.text);
  const std::vector<std::pair<int, QString>> expected{{3, QStringLiteral("Show in Folder")},
                                                      {5, QStringLiteral("a \"raw\" (text)")},
                                                      {5, QStringLiteral("⌘C")},
                                                      {6, QStringLiteral("\"quoted\"")}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(offences(QStringLiteral("x.cpp"), texts),
            QStringList{QStringLiteral("x.cpp:5: ⌘C (says Mac key signs (Ctrl, Alt, Shift, "
                                       "Super, Return...))")});
}

TEST(UserTexts, NoTextOfTheProgramOrTheReadmeNamesTheMac) {
  std::cout << "Checked for:";
  for (const Word& word : words())
    std::cout << "\n  " << word.what << ": " << word.pattern.pattern().toStdString();
  std::cout << std::endl;

  QStringList found;
  QStringList seen;
  int files = 0;
  for (const QString& folder : {QStringLiteral("App"), QStringLiteral("Sources")}) {
    QDirIterator it(test::sourceDir() + u'/' + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const std::vector<Text> texts = stringLiterals(contents(path));
      for (const Text& t : texts) seen << t.text;
      found << offences(path.mid(test::sourceDir().size() + 1), texts);
      ++files;
    }
  }
  // The scan reached the program's texts: a few that every user sees are among them.
  EXPECT_GT(files, 300);
  for (const char* text :
       {"Welcome to Pictavo", "Show in Folder", "Taken by another app",
        "Screenshots and screen recordings for Linux. Everything happens on this computer: no "
        "account, no cloud, no tracking."})
    EXPECT_TRUE(seen.contains(QString::fromUtf8(text))) << text;

  const QStringList readme = contents(test::sourceDir() + QStringLiteral("/README.md")).split(u'\n');
  std::vector<Text> lines;
  for (qsizetype i = 0; i < readme.size(); ++i) lines.push_back({int(i + 1), readme[i]});
  found << offences(QStringLiteral("README.md"), lines);

  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

}  // namespace
}  // namespace tovi
