// Applications named by the desktop entries of temporary XDG data folders, as a desktop
// names them: by StartupWMClass, else by file name, the first folder's entry first.
#include "Platform/DesktopEntries.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdlib>

namespace tovi {
namespace {

// Builds a search path of three folders under one temporary root, in the order home, first,
// second. The real variables are saved and put back, since the environment is shared by the tests
// of this process.
class DesktopEntriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    home_ = qgetenv("XDG_DATA_HOME");
    dirs_ = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder("home")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(folder("first") + QLatin1Char(':') + folder("second")));
  }
  void TearDown() override {
    restore("XDG_DATA_HOME", home_);
    restore("XDG_DATA_DIRS", dirs_);
    // The default locale holds for the whole process; left at German, it would translate the names
    // in later tests.
    QLocale::setDefault(QLocale::c());
  }

  QString folder(const char* name) const { return root_.filePath(QString::fromLatin1(name)); }
  // Writes `text` as applications/`file` of the data folder `where`.
  void entry(const char* where, const QString& file, const QByteArray& text) const {
    const QString path = folder(where) + QStringLiteral("/applications/") + file;
    // The file name may contain a subfolder, as in kde/dolphin.desktop, so the folder to create is
    // taken from the full path.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
  }

 private:
  static void restore(const char* name, const QByteArray& value) {
    // A null array means the variable was not set, which differs from set but empty; only the
    // first is unset again.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  }

  QTemporaryDir root_;
  QByteArray home_;
  QByteArray dirs_;
};

TEST_F(DesktopEntriesTest, NamesApplicationsAsTheDesktopDoes) {
  entry("home", QStringLiteral("firefox-esr.desktop"), "[Desktop Entry]\nType=Application\nName=Firefox\n");
  // Hides the entry of the same file name in the second folder, along with the StartupWMClass
  // given there.
  entry("home", QStringLiteral("secret.desktop"), "[Desktop Entry]\nHidden=true\n");
  // NoDisplay keeps a program out of menus, but its windows still need a name, so it is not
  // treated like Hidden.
  entry("first", QStringLiteral("display-im6.q16.desktop"),
        "[Desktop Entry]\nType=Application\nName=ImageMagick (color depth=q16)\nNoDisplay=true\n");
  // The leading comment, the translated name and the action group with a Name of its own are there
  // to mislead a careless parser.
  entry("first", QStringLiteral("org.gnome.Nautilus.desktop"),
        "# Files\n[Desktop Entry]\nName=Files\nName[de]=Dateien\nStartupWMClass=org.gnome.Nautilus\n"
        "Type=Application\n\n[Desktop Action new-window]\nName=New Window\n");
  entry("first", QStringLiteral("code.desktop"),
        "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nStartupWMClass=Code\n");
  entry("first", QStringLiteral("kde/dolphin.desktop"), "[Desktop Entry]\nType=Application\nName=Dolphin\n");
  entry("first", QStringLiteral("homepage.desktop"), "[Desktop Entry]\nType=Link\nName=Our Homepage\n");
  // The file receives a backslash and an s, the desktop entry escape for a space.
  entry("first", QStringLiteral("spaced.desktop"), "[Desktop Entry]\nType=Application\nName=Two\\sWords\n");
  entry("first", QStringLiteral("xterm.desktop"), "[Desktop Entry]\nType=Application\nName=XTerm\n");
  // Its StartupWMClass matches a case below, yet the home entry of the same file name replaces it
  // whole, so the answer is Firefox.
  entry("second", QStringLiteral("firefox-esr.desktop"),
        "[Desktop Entry]\nType=Application\nName=Firefox ESR\nStartupWMClass=Firefox-esr\n");
  entry("second", QStringLiteral("secret.desktop"),
        "[Desktop Entry]\nType=Application\nName=Secret Tool\nStartupWMClass=Secret\n");
  // Lies in a later folder than xterm.desktop and still wins, because classes are compared across
  // all folders before file names are tried.
  entry("second", QStringLiteral("terminal.desktop"),
        "[Desktop Entry]\nType=Application\nName=Terminal\nStartupWMClass=XTerm\n");

  const struct {
    const char* windowClass;
    const char* name;
  } cases[] = {
      {"Display-im6.q16", "ImageMagick (color depth=q16)"},  // by file name, any case
      {"org.gnome.Nautilus", "Files"},                       // by StartupWMClass; actions are not the entry
      {"Code", "Visual Studio Code"},
      {"code", "Visual Studio Code"},
      {"dolphin", "Dolphin"},      // in a subfolder
      {"Firefox-esr", "Firefox"},  // the home folder's entry hides the system's
      {"Secret", "Secret"},        // hidden by the home folder: no entry
      {"homepage", "homepage"},    // a link, not an application
      {"spaced", "Two Words"},
      {"XTerm", "Terminal"},  // StartupWMClass before any file name
      {"Unknown-app", "Unknown-app"},
      {"", ""},
  };
  // A class that matches no entry comes back unchanged.
  for (const auto& c : cases)
    EXPECT_EQ(DesktopEntries::applicationName(QString::fromUtf8(c.windowClass)), QString::fromUtf8(c.name))
        << c.windowClass;

  // No name is given for de_AT, so the lookup falls back to the plain language, de.
  QLocale::setDefault(QLocale(QStringLiteral("de_AT")));
  EXPECT_EQ(DesktopEntries::applicationName(QStringLiteral("org.gnome.Nautilus")), QStringLiteral("Dateien"));
}

TEST_F(DesktopEntriesTest, AProgramInstalledLaterIsNamed) {
  // This first lookup matters: it fails before the entry exists, so a remembered result or folder
  // listing would make the second one fail too.
  EXPECT_EQ(DesktopEntries::applicationName(QStringLiteral("Gimp-2.10")), QStringLiteral("Gimp-2.10"));
  entry("second", QStringLiteral("gimp.desktop"),
        "[Desktop Entry]\nType=Application\nName=GNU Image Manipulation Program\nStartupWMClass=Gimp-2.10\n");
  EXPECT_EQ(DesktopEntries::applicationName(QStringLiteral("Gimp-2.10")),
            QStringLiteral("GNU Image Manipulation Program"));
}

}  // namespace
}  // namespace tovi
