// The install as a desktop meets it: this build installed into a prefix of its own, its
// desktop entry and AppStream description checked by the desktop's own validators, and the
// installed program run from there, finding its modules beside itself and nothing of the
// build folder.
#include "Platform/DefaultsStore.h"
#include "Tovi/Icons/Brand.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tovi {
namespace {

struct Finished {
  int exitCode = -1;
  QString output;
  QString errors;
};

// `program` with `arguments`, in `folder`, with the environment `environment`, to its end.
Finished run(const QString& program, const QStringList& arguments, const QString& folder = QStringLiteral("/"),
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess process;
  process.setWorkingDirectory(folder);
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForFinished(200000) || process.exitStatus() != QProcess::NormalExit) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
          QString::fromLocal8Bit(process.readAllStandardError())};
}

QStringList filesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

// The value of `key` in the [Desktop Entry] group of the entry at `path`.
QString entryValue(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  const QString prefix = key + u'=';
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n'))
    if (line.startsWith(prefix)) return line.mid(prefix.size());
  return {};
}

const QStringList modules{"barcodes", "heif", "ocr", "pdf", "phonenumbers", "player", "recording", "sound", "video"};
const QList<int> iconSides{16, 22, 24, 32, 48, 64, 128, 256, 512};

class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(prefix_.isValid());
    // The path the program will see of itself, links resolved.
    prefix_path_ = QDir(prefix_.path()).canonicalPath();
    const Finished install = run(QStringLiteral(PICTAVO_CMAKE), {"--install", PICTAVO_BUILD_DIR, "--prefix", prefix()});
    ASSERT_EQ(install.exitCode, 0) << install.output.toStdString() << install.errors.toStdString();
  }

  QString prefix() const { return prefix_path_; }
  QString program() const { return prefix() + QStringLiteral("/bin/pictavo"); }
  QString desktopEntry() const { return prefix() + QStringLiteral("/share/applications/org.pictavo.Pictavo.desktop"); }

 private:
  QTemporaryDir prefix_;
  QString prefix_path_;
};

TEST_F(Install, InstallsTheProgramItsModulesAndWhatTheDesktopReads) {
  QStringList expected{"bin/pictavo", "share/applications/org.pictavo.Pictavo.desktop",
                       "share/metainfo/org.pictavo.Pictavo.metainfo.xml"};
  for (const QString& module : modules) expected << QStringLiteral("lib/pictavo/libpictavo-%1.so").arg(module);
  for (const int side : iconSides)
    expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/org.pictavo.Pictavo.png").arg(side);
  expected.sort();
  EXPECT_EQ(filesBelow(prefix()), expected) << "nothing missing, nothing of the tests or the build";

  // The icon a theme looks up: the program's own drawing at each size.
  for (const int side : iconSides) {
    SCOPED_TRACE(side);
    const QImage icon(prefix() + QStringLiteral("/share/icons/hicolor/%1x%1/apps/org.pictavo.Pictavo.png").arg(side));
    ASSERT_EQ(icon.size(), QSize(side, side));
    EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32_Premultiplied), Brand::applicationImage(side));
  }

  const Finished entry = run(QStringLiteral("desktop-file-validate"), {desktopEntry()});
  EXPECT_EQ(entry.exitCode, 0) << "desktop-file-validate (desktop-file-utils) is missing or refused the entry";
  EXPECT_EQ(entry.output + entry.errors, QString()) << "not even a hint";
  EXPECT_EQ(entryValue(desktopEntry(), QStringLiteral("Exec")), u'"' + program() + u'"');
  EXPECT_EQ(entryValue(desktopEntry(), QStringLiteral("Icon")), QStringLiteral("org.pictavo.Pictavo"));
  // Qt names its windows' class after the application.
  EXPECT_EQ(entryValue(desktopEntry(), QStringLiteral("StartupWMClass")), QStringLiteral("Pictavo"));

  const Finished metainfo = run(QStringLiteral("appstreamcli"),
                           {"validate", "--no-net", prefix() + "/share/metainfo/org.pictavo.Pictavo.metainfo.xml"});
  EXPECT_EQ(metainfo.exitCode, 0) << "appstreamcli (appstream) is missing or refused the metainfo:\n"
                                  << metainfo.output.toStdString() << metainfo.errors.toStdString();
  // The tree as a software centre reads it: the description's desktop entry is there.
  const Finished tree = run(QStringLiteral("appstreamcli"), {"validate-tree", "--no-net", prefix()});
  EXPECT_EQ(tree.exitCode, 0) << tree.output.toStdString() << tree.errors.toStdString();
}

TEST_F(Install, TheInstalledProgramRunsFromThePrefixAndNamesNoBuildFolder) {
  const Finished version = run(program(), {"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.errors.toStdString();
  EXPECT_EQ(version.output, QStringLiteral("Pictavo " PICTAVO_VERSION "\n"));

  // Nothing the loader reads names the build: no run path into it, in the program or a module.
  QStringList binaries{program()};
  for (const QString& module : modules)
    binaries << prefix() + QStringLiteral("/lib/pictavo/libpictavo-%1.so").arg(module);
  for (const QString& binary : binaries) {
    const Finished dynamic = run(QStringLiteral("readelf"), {"--dynamic", binary});
    ASSERT_EQ(dynamic.exitCode, 0) << binary.toStdString();
    EXPECT_FALSE(dynamic.output.contains(QStringLiteral(PICTAVO_BUILD_DIR))) << dynamic.output.toStdString();
  }

  // A save check, which reads text off its test picture, on a home of its own: every module
  // the program loads comes from the prefix, as the loader's own trace shows.
  const QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  for (const char* folder : {"runtime", "tmp", "shots"}) {
    ASSERT_TRUE(QDir(home.path()).mkpath(QLatin1String(folder)));
    QFile::setPermissions(home.filePath(QLatin1String(folder)),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(QString::fromLatin1(DefaultsStore::directoryVariable));
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
  environment.insert(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("intercept_tls_get_addr=0"));
  environment.insert(QStringLiteral("LSAN_OPTIONS"),
                     QStringLiteral("suppressions=" PICTAVO_LSAN_SUPPRESSIONS ":print_suppressions=0"));
  environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
  const QStringList check{"--check-save", home.filePath(QStringLiteral("shots")), home.filePath(QStringLiteral("report"))};
  QSet<QString> loaded;
  for (int launch = 1; launch <= 2; ++launch) {
    SCOPED_TRACE(launch);
    const Finished saveCheck = run(program(), check, QStringLiteral("/"), environment);
    ASSERT_EQ(saveCheck.exitCode, 0);
    static const QRegularExpression opened(QStringLiteral(R"(file=(\S*libpictavo-\S+\.so) )"));
    for (auto it = opened.globalMatch(saveCheck.errors); it.hasNext();) loaded << it.next().captured(1);
  }
  EXPECT_TRUE(loaded.contains(prefix() + QStringLiteral("/lib/pictavo/libpictavo-ocr.so")))
      << QStringList(loaded.values()).join(u' ').toStdString();
  for (const QString& module : loaded) EXPECT_TRUE(module.startsWith(prefix() + u'/')) << module.toStdString();
}

}  // namespace
}  // namespace tovi
