// Private folders and files: made so whatever the umask, and whatever someone else put at
// their names first (a link, a file, an open folder, another user's folder) refused and
// left as it was.
#include "ToviKit/Files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>

namespace tovi {
namespace {

// The one error expected whenever a folder found at the name is not taken: open to others, a link,
// a file or another user's.
const std::error_code refused = std::make_error_code(std::errc::permission_denied);

// The type and mode of `path` itself (a link's own), or none when nothing is there.
std::optional<mode_t> modeOf(const QString& path) {
  struct stat info;
  // stat would follow a link and report its target, so a link to a private folder would pass for
  // the folder itself.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  // The type bits stay in: 040700 is a folder with mode 0700, 0100600 a regular file with 0600,
  // and 0120777 a link.
  return info.st_mode;
}

class PrivateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

TEST_F(PrivateFilesTest, AFolderIsMadeForItsOwnerAloneAndOnlyAPrivateOneOfHisIsTaken) {
  const struct {
    const char* name;
    // Puts what is found at "folder" before the call.
    std::function<void(const QString& folder)> before;
    // No error means that the call must succeed.
    std::optional<std::error_code> error;
    // The mode of "folder" afterwards.
    std::optional<mode_t> mode;
  } cases[] = {
      {.name = "missing, with its parents", .before = [](const QString&) {}, .error = {}, .mode = 040700},
      {.name = "his own, private",
       .before = [](const QString& folder) { ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0); },
       .error = {},
       .mode = 040700},
      {.name = "his own, open to others",
       .before = [](const QString& folder) {
         ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
         // The mode given to mkdir is cut by the umask; chmod sets exactly 0755 whatever the umask
         // is.
         ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
       },
       .error = refused,
       .mode = 040755},
      {.name = "a link to a private folder",
       .before = [this](const QString& folder) {
         // The target is private and the user's own, so the link is the only reason left to
         // refuse.
         ASSERT_EQ(::mkdir(QFile::encodeName(path("target")).constData(), 0700), 0);
         ASSERT_TRUE(QFile::link(path("target"), folder));
       },
       .error = refused,
       .mode = 0120777},
      {.name = "a link to nowhere",
       .before = [this](const QString& folder) { ASSERT_TRUE(QFile::link(path("nowhere"), folder)); },
       .error = refused,
       .mode = 0120777},
      {.name = "a file",
       .before = [](const QString& folder) {
         QFile file(folder);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       },
       .error = refused,
       .mode = std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case gets its own folder, so what one puts at the name cannot meet the next.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Comparing through string_view compares the text, not the pointers. Only the first case uses
    // a nested path, to have the parents made; the others put something at the name themselves,
    // which needs a parent that exists.
    const QString folder = scratch.filePath(c.name == std::string_view("missing, with its parents")
                                                ? QStringLiteral("a/b/folder")
                                                : QStringLiteral("folder"));
    c.before(folder);
    // With nothing masked, 0700 must come from makeFolder itself. The umask is put back before any
    // check can return early.
    const mode_t umask = ::umask(0);
    const Result<void, std::error_code> made = PrivateFiles::makeFolder(folder);
    ::umask(umask);
    if (c.error) {
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error(), *c.error);
    } else {
      EXPECT_TRUE(made) << made.error().message();
    }
    // The file case gives no mode, because that of a file made by QFile depends on the umask of
    // whoever runs the test.
    if (c.mode) {
      EXPECT_EQ(modeOf(folder), c.mode);
    }
    EXPECT_FALSE(QFile::exists(path("nowhere"))) << "nothing made through a link";
  }
  // The umask cannot take the owner's own way in.
  const mode_t umask = ::umask(0777);
  const Result<void, std::error_code> made = PrivateFiles::makeFolder(path("strict"));
  ::umask(umask);
  EXPECT_TRUE(made);
  EXPECT_EQ(modeOf(path("strict")), 040700);
}

TEST_F(PrivateFilesTest, AnotherUsersFolderIsRefused) {
  // Only the superuser (as CI runs) can give a folder away.
  if (::geteuid() != 0) GTEST_SKIP() << "needs to run as root";
  const QString folder = path("theirs");
  ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);
  // The folder stays 0700, so only its owner differs from the case that is accepted.
  ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
  const Result<void, std::error_code> made = PrivateFiles::makeFolder(folder);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error(), refused);
}

TEST_F(PrivateFilesTest, AFileIsNewAndItsOwnersAloneWhateverTheUmask) {
  // Under 0277 a mode of 0600 given at creation would end as 0400, yet 0600 is expected for all
  // three.
  for (const mode_t umask : {mode_t(0), mode_t(022), mode_t(0277)}) {
    SCOPED_TRACE(umask);
    // Each round needs a new name, since create refuses one that exists. The number appears in
    // decimal: 022 gives "file-18".
    const QString file = path(QStringLiteral("file-%1").arg(umask));
    const mode_t before = ::umask(umask);
    // On success the value is an open descriptor that the caller owns, closed below once written
    // to.
    const Result<int, std::error_code> created = PrivateFiles::create(file);
    ::umask(before);
    ASSERT_TRUE(created) << created.error().message();
    EXPECT_EQ(::write(created.value(), "ours", 4), 4) << "the owner writes through it";
    ::close(created.value());
    EXPECT_EQ(modeOf(file), 0100600);
  }

  // Whatever is there is neither opened nor followed.
  QFile old(path("old"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly) && old.write("theirs") == 6);
  old.close();
  ASSERT_TRUE(QFile::setPermissions(path("old"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  // The link's target does not exist. An open that followed the link could create it, which the
  // check after the loop would show.
  ASSERT_TRUE(QFile::link(path("target"), path("link")));
  for (const char* name : {"old", "link"}) {
    const Result<int, std::error_code> created = PrivateFiles::create(path(name));
    ASSERT_FALSE(created) << name;
    EXPECT_EQ(created.error(), std::make_error_code(std::errc::file_exists)) << name;
  }
  EXPECT_FALSE(QFile::exists(path("target")));
  EXPECT_EQ(modeOf(path("old")), 0100604);
  ASSERT_TRUE(QDir().mkpath(path("folder")));
  // A folder gives another error than a file or a link does, so file_exists does not cover every
  // taken name.
  const Result<int, std::error_code> onFolder = PrivateFiles::create(path("folder"));
  ASSERT_FALSE(onFolder);
  EXPECT_EQ(onFolder.error(), std::make_error_code(std::errc::is_a_directory));
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), "theirs");
}

TEST_F(PrivateFilesTest, ClosingToOthersTakesOnlyTheirPermissionsAndLeavesLinksAlone) {
  ASSERT_EQ(::mkdir(QFile::encodeName(path("folder")).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path("folder")).constData(), 0775), 0);
  QFile file(path("file"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // The owner's execute bit is set on purpose: 0754 must become 0700, not a fixed 0600.
  ASSERT_EQ(::chmod(QFile::encodeName(path("file")).constData(), 0754), 0);
  ASSERT_EQ(::mkdir(QFile::encodeName(path("elsewhere")).constData(), 0755), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(path("elsewhere")).constData(), 0755), 0);
  ASSERT_TRUE(QFile::link(path("elsewhere"), path("link")));

  // A link and a missing name both count as success, although nothing is changed for either.
  for (const char* name : {"folder", "file", "link", "gone"}) {
    const Result<void, std::error_code> closed = PrivateFiles::closeToOthers(path(name));
    EXPECT_TRUE(closed) << name << ": " << closed.error().message();
  }
  EXPECT_EQ(modeOf(path("folder")), 040700);
  EXPECT_EQ(modeOf(path("file")), 0100700) << "the owner's own bits stay as they were";
  EXPECT_EQ(modeOf(path("elsewhere")), 040755) << "nothing done through a link";
}

}  // namespace
}  // namespace tovi
