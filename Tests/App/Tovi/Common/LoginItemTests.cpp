// The login item as an XDG autostart entry under a scratch XDG_CONFIG_HOME: registering,
// unregistering, what counts as enabled, failures that only log, and the Exec quoting.
#include "Tovi/Common/LoginItem.h"

#include "Support/LogCapture.h"
#include "Support/ScratchConfigHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tovi {
namespace {

using test::LogCapture;

// The log lines are shared by the whole process, so the constructor empties them; its body runs
// once config_ and log_ are built, which also drops anything logged during their setup. The counts
// that failures() gives therefore belong to one test alone.
class LoginItemTest : public ::testing::Test {
 protected:
  LoginItemTest() { LogCapture::lines().clear(); }

  QString autostart() const { return config_.path() + QStringLiteral("/autostart"); }
  QString entryFile() const { return autostart() + QStringLiteral("/org.pictavo.Pictavo.desktop"); }
  // A file that cannot be opened reads as empty, so a missing entry shows up as a failed
  // comparison and not as an error of its own.
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A failed ASSERT here leaves only this function, and the test goes on. The bytes are on disk
  // once it returns, because the QFile closes as it goes out of scope.
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
  }
  static QStringList failures() { return LogCapture::lines().filter(QStringLiteral("login item")); }

  test::ScratchConfigHome config_;
  LogCapture log_;
};

TEST_F(LoginItemTest, RegisteringWritesAnEntryThatStartsThisExecutableWithTheMarker) {
  EXPECT_FALSE(LoginItem::enabled());
  LoginItem::set(true);
  EXPECT_EQ(LoginItem::entryPath(), entryFile());
  const QByteArray text = read(entryFile());
  // The path is joined in unescaped, so this expectation holds for a test executable whose path
  // has none of the characters that the quoting test below covers.
  const QByteArray exec =
      "Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\" --launched-at-login";
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.constData();
  for (const QByteArray& line : {QByteArray("Type=Application"), QByteArray("Name=Pictavo"), exec,
                                 QByteArray("X-GNOME-Autostart-enabled=true")}) {
    EXPECT_TRUE(text.split('\n').contains(line)) << line.constData() << "\n" << text.constData();
  }
  EXPECT_TRUE(LoginItem::enabled());
  EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();

  // Registering again keeps one good entry.
  LoginItem::set(true);
  EXPECT_EQ(read(entryFile()), text);
  // Hidden files are listed too, so a leftover beside the entry would be counted even if its name
  // began with a dot.
  EXPECT_EQ(QDir(autostart()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(LoginItemTest, UnregisteringTwiceFailsTheSecondTimeWithOneLogLine) {
  LoginItem::set(true);
  LoginItem::set(false);
  EXPECT_FALSE(LoginItem::enabled());
  EXPECT_FALSE(QFileInfo::exists(entryFile()));
  EXPECT_TRUE(failures().isEmpty()) << failures().join('\n').toStdString();

  // The entry is already gone, so there is nothing to remove. The calls before it logged nothing,
  // so the single failure expected next comes from this one.
  LoginItem::set(false);
  EXPECT_FALSE(LoginItem::enabled());
  ASSERT_EQ(failures().size(), 1) << LogCapture::lines().join('\n').toStdString();
  EXPECT_TRUE(failures().first().startsWith(QStringLiteral("Pictavo login item: ")))
      << failures().first().toStdString();
  EXPECT_GT(failures().first().size(), QStringLiteral("Pictavo login item: ").size())
      << "the error's text follows";
}

TEST_F(LoginItemTest, EnabledReadsTheEntryOnDisk) {
  struct Case {
    const char* name;
    QByteArray text;
    bool enabled;
  };
  // An entry counts as enabled unless its own group says otherwise: the first case has neither key
  // and is on. Spaces around the equals sign make no difference, and Hidden=true under [Desktop
  // Action x] is not the entry's.
  const Case cases[] = {
      {"plain entry", "[Desktop Entry]\nType=Application\nExec=/bin/true\n", true},
      {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\nExec=/bin/true\n", false},
      {"switched off", "[Desktop Entry]\nExec=/bin/true\nX-GNOME-Autostart-enabled=false\n", false},
      {"switched off, spaced", "[Desktop Entry]\nX-GNOME-Autostart-enabled = false\n", false},
      {"shown and switched on", "[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"hidden only in another group", "[Desktop Entry]\nExec=/bin/true\n[Desktop Action x]\nHidden=true\n",
       true},
  };
  ASSERT_TRUE(QDir().mkpath(autostart()));
  for (const Case& c : cases) {
    // WriteOnly truncates, so each case replaces the whole text of the one before.
    write(entryFile(), c.text);
    EXPECT_EQ(LoginItem::enabled(), c.enabled) << c.name;
  }
}

TEST_F(LoginItemTest, AnAutostartFolderThatCannotBeMadeOnlyLogs) {
  // A plain file with the folder's name is what stops the folder from being made.
  write(autostart(), "not a folder");
  LoginItem::set(true);
  ASSERT_EQ(failures().size(), 1) << LogCapture::lines().join('\n').toStdString();
  EXPECT_TRUE(failures().first().startsWith(QStringLiteral("Pictavo login item: ")));
  EXPECT_EQ(read(autostart()), "not a folder");
  EXPECT_FALSE(LoginItem::enabled());
}

TEST_F(LoginItemTest, AFolderInTheEntrysPlaceIsNeitherReplacedNorRemoved) {
  // Creates a folder whose name is that of the entry file, so neither writing nor removing the
  // entry can succeed. Each of the two calls then logs one failure.
  ASSERT_TRUE(QDir().mkpath(entryFile()));
  LoginItem::set(true);
  LoginItem::set(false);
  EXPECT_EQ(failures().size(), 2) << LogCapture::lines().join('\n').toStdString();
  EXPECT_TRUE(QFileInfo(entryFile()).isDir());
  EXPECT_FALSE(LoginItem::enabled());
}

TEST_F(LoginItemTest, TheFolderFollowsXdgConfigHomeElseTheHomeConfigFolder) {
  // Nothing is rebuilt between the checks below, so entryPath() has to look at the variable at
  // each call for them to hold.
  const QString home = QDir::homePath() + QStringLiteral("/.config/autostart/org.pictavo.Pictavo.desktop");
  EXPECT_EQ(LoginItem::entryPath(), entryFile());
  qputenv("XDG_CONFIG_HOME", "");
  EXPECT_EQ(LoginItem::entryPath(), home) << "empty";
  qputenv("XDG_CONFIG_HOME", "relative/config");
  EXPECT_EQ(LoginItem::entryPath(), home) << "relative paths are ignored";
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(LoginItem::entryPath(), home) << "unset";
}

// Expected lines follow the Desktop Entry rules: inside double quotes ", `, $ and \ are
// escaped with a backslash, then the value's own escaping doubles every backslash; "%"
// is written "%%".
TEST(LoginItem, ExecQuotesPathsSoALauncherStartsExactlyThatFile) {
  struct Case {
    const char* name;
    QString path;
    QByteArray exec;
  };
  const Case cases[] = {
      {"plain", "/usr/bin/pictavo", R"(Exec="/usr/bin/pictavo" --launched-at-login)"},
      {"spaces", "/opt/My Apps/pictavo", R"(Exec="/opt/My Apps/pictavo" --launched-at-login)"},
      {"double quote", R"(/opt/a"b/pictavo)", R"(Exec="/opt/a\\"b/pictavo" --launched-at-login)"},
      {"dollar and backtick", "/opt/$HOME`id`/pictavo",
       R"(Exec="/opt/\\$HOME\\`id\\`/pictavo" --launched-at-login)"},
      {"backslash", R"(/opt/a\b/pictavo)", R"(Exec="/opt/a\\\\b/pictavo" --launched-at-login)"},
      {"percent", "/opt/100%u/pictavo", R"(Exec="/opt/100%%u/pictavo" --launched-at-login)"},
      {"single quote", "/opt/it's/pictavo", R"(Exec="/opt/it's/pictavo" --launched-at-login)"},
      {"new line", "/opt/a\nb/pictavo", R"(Exec="/opt/a\nb/pictavo" --launched-at-login)"},
  };
  for (const Case& c : cases) {
    // Splitting at line breaks also checks the new line case, since a raw break in the path would
    // cut the Exec line in two and no piece would match.
    const QList<QByteArray> lines = LoginItem::entry(c.path).split('\n');
    EXPECT_TRUE(lines.contains(c.exec)) << c.name << "\n" << LoginItem::entry(c.path).constData();
  }
}

}  // namespace
}  // namespace tovi
