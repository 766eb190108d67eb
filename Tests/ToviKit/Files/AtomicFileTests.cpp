// Files that appear whole and never replace another: names taken before and during the
// write, copies, moves, the temporary file left behind on failure, a write the file
// system cuts short, and the usual mode.
#include "ToviKit/Files/AtomicFile.h"

#include "Support/FileSizeLimit.h"
#include "ToviKit/Settings/FileNamer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <optional>

namespace tovi {
namespace {

// Each test works in a fresh temporary folder of its own. Most compare the folder's whole listing
// as well as the file contents, so a stray temporary file fails them even when the right bytes
// were written.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

  QString path(const QString& name) const { return folder_.filePath(name); }
  // Every entry of the folder, hidden ones included.
  QStringList entries() const {
    // Without Hidden a leftover with a dot name would go unseen, and without System a dangling
    // link would. Sorting by name puts "Shot 2.png" before "Shot.png", since a space sorts before
    // a dot, and "Shot.png" before "file", since capitals come first.
    return QDir(folder_.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // The marker keeps a file that cannot be opened from passing for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
  }
  static void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this helper: the test is marked as failed but carries on after
    // the call.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // Names as the exporter asks for them: the first free "Shot[ N].png".
  AtomicFile::NextPath freeName() const {
    // The folder is looked at again on each call, so a name taken since the last call is passed
    // over. The function holds the fixture's pointer and must not outlive the test.
    return [this] {
      return FileNamer::uniqueURL(folder_.path(), QStringLiteral("Shot"), {}, QStringLiteral("png"));
    };
  }

  QTemporaryDir folder_;
};

TEST_F(AtomicFileTest, CreateTakesTheFirstFreeName) {
  write(path("Shot.png"), "theirs");
  const AtomicFile::Outcome written = AtomicFile::create("ours", freeName());
  // An Outcome holds either the path written or an error code, so this one comparison checks both
  // that the write succeeded and which name it took.
  ASSERT_EQ(written, AtomicFile::Outcome(path("Shot 2.png")));
  EXPECT_EQ(read(path("Shot.png")), "theirs");
  EXPECT_EQ(read(path("Shot 2.png")), "ours");
  EXPECT_EQ(entries(), QStringList({"Shot 2.png", "Shot.png"})) << "no temporary file stays behind";
}

TEST_F(AtomicFileTest, ANameTakenBetweenTheCheckAndTheWriteIsNotReplaced) {
  // Another program takes each name right after it was found free, twice.
  int taken = 0;
  // The name is found free, filled by the other program and still handed back as free. The first
  // call gives "Shot.png" and the second "Shot 2.png", both taken by then; the third gives "Shot
  // 3.png" and leaves it alone. A check made before the write cannot notice this, so the refusal
  // has to come when the file is put at its name.
  const AtomicFile::NextPath racing = [&] {
    const QString name = freeName()();
    if (taken < 2) write(name, "theirs " + QByteArray::number(++taken));
    return name;
  };
  const AtomicFile::Outcome written = AtomicFile::create("ours", racing);
  ASSERT_EQ(written, AtomicFile::Outcome(path("Shot 3.png")));
  EXPECT_EQ(read(path("Shot.png")), "theirs 1");
  EXPECT_EQ(read(path("Shot 2.png")), "theirs 2");
  EXPECT_EQ(read(path("Shot 3.png")), "ours");
  // Two files of the other program and one of ours: the two refused attempts left no temporary
  // file.
  EXPECT_EQ(entries().size(), 3);
}

TEST_F(AtomicFileTest, AFolderWhereEveryNameIsTakenGivesUp) {
  write(path("Shot.png"), "theirs");
  int asked = 0;
  // The same taken name comes back every time, so only the bound on attempts ends the search. The
  // error of the last attempt, file_exists, is what the caller gets.
  const AtomicFile::Outcome written = AtomicFile::create("ours", [&] {
    ++asked;
    return path("Shot.png");
  });
  EXPECT_EQ(written, AtomicFile::Outcome(std::make_error_code(std::errc::file_exists)));
  EXPECT_EQ(asked, AtomicFile::maxAttempts);
  EXPECT_EQ(read(path("Shot.png")), "theirs");
  EXPECT_EQ(entries(), QStringList{"Shot.png"});
}

TEST_F(AtomicFileTest, CopyAndMoveNeverReplaceEither) {
  write(path("Shot.png"), "theirs");
  write(path("source.gif"), QByteArray(3 << 20, 'g'));  // more than one buffer's worth
  const AtomicFile::Outcome copied = AtomicFile::copy(path("source.gif"), freeName());
  ASSERT_EQ(copied, AtomicFile::Outcome(path("Shot 2.png")));
  EXPECT_EQ(read(path("Shot 2.png")), read(path("source.gif")));

  // The copy above already took "Shot 2.png", so the next free name is "Shot 3.png".
  const AtomicFile::Outcome moved = AtomicFile::move(path("source.gif"), freeName());
  ASSERT_EQ(moved, AtomicFile::Outcome(path("Shot 3.png")));
  EXPECT_FALSE(QFile::exists(path("source.gif")));
  EXPECT_EQ(read(path("Shot.png")), "theirs");
  EXPECT_EQ(entries(), QStringList({"Shot 2.png", "Shot 3.png", "Shot.png"}));
}

TEST_F(AtomicFileTest, ReplaceTakesThePlaceOfTheOldFile) {
  write(path("Shot.png"), "old");
  // Here the caller names the target itself; no function is asked for a free name, and a file
  // already there is no obstacle.
  EXPECT_TRUE(AtomicFile::replace("new", path("Shot.png")));
  EXPECT_EQ(read(path("Shot.png")), "new");
  EXPECT_EQ(entries(), QStringList{"Shot.png"});
}

TEST_F(AtomicFileTest, FailuresLeaveNothingBehind) {
  write(path("file"), "not a folder");
  // "file" is a regular file, so a path below it fails with not_a_directory whatever the last part
  // is called.
  const auto inside = [&](const QString& name) { return [this, name] { return path("file/" + name); }; };
  const std::error_code notADirectory = std::make_error_code(std::errc::not_a_directory);
  EXPECT_EQ(AtomicFile::create("x", inside("a.png")), AtomicFile::Outcome(notADirectory));
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // own arguments.
  EXPECT_EQ(AtomicFile::replace("x", path("file/a.png")), (Result<void, std::error_code>(notADirectory)));
  EXPECT_EQ(AtomicFile::copy(path("missing.mp4"), freeName()),
            AtomicFile::Outcome(std::make_error_code(std::errc::no_such_file_or_directory)));
  EXPECT_EQ(AtomicFile::move(path("missing.mp4"), freeName()),
            AtomicFile::Outcome(std::make_error_code(std::errc::no_such_file_or_directory)));
  // A destination name that is a folder: the temporary file is removed again.
  ASSERT_TRUE(QDir(folder_.path()).mkdir("Shot.png"));
  EXPECT_EQ(AtomicFile::replace("x", path("Shot.png")),
            (Result<void, std::error_code>(std::make_error_code(std::errc::is_a_directory))));
  // What is left is the folder and the file the test made itself, with nothing from the five
  // failed calls.
  EXPECT_EQ(entries(), QStringList({"Shot.png", "file"}));
}

TEST_F(AtomicFileTest, AWriteCutShortKeepsTheOldFileAndLeavesNoTemporaryOne) {
  write(path("Shot.png"), "old");
  write(path("source.gif"), QByteArray(1000, 'g'));
  const QByteArray bytes(1000, 'n');
  // The calls give results of different types; this brings them down to the error alone, or none
  // on success. A write that wrongly succeeds gives no value, which never equals the expected
  // error.
  const auto failure = [](const auto& result) {
    return result ? std::nullopt : std::optional<std::error_code>(result.error());
  };
  const struct {
    const char* what;
    std::function<std::optional<std::error_code>()> write;
  } cases[] = {
      {"replace", [&] { return failure(AtomicFile::replace(bytes, path("Shot.png"))); }},
      {"replace with a copy",
       [&] { return failure(AtomicFile::replaceWithCopy(path("source.gif"), path("Shot.png"))); }},
      {"create", [&] { return failure(AtomicFile::create(bytes, freeName())); }},
      {"copy", [&] { return failure(AtomicFile::copy(path("source.gif"), freeName())); }},
  };
  // The cases share one folder and nothing is reset between them, so each relies on the one before
  // having left both files untouched.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<std::error_code> failed;
    {
      // Some bytes of the temporary file are written before the rest is refused.
      const test::FileSizeLimit fullDisk(16);
      failed = c.write();
    }
    EXPECT_EQ(failed, std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(read(path("Shot.png")), "old");
    EXPECT_EQ(entries(), QStringList({"Shot.png", "source.gif"}));
  }
}

TEST_F(AtomicFileTest, NewFilesGetTheUsualModeNotAPrivateOne) {
  // The umask belongs to the whole process. It is fixed here so that the result does not depend on
  // who runs the test, and put back before the first ASSERT, which could return early and leave it
  // changed for later tests.
  const mode_t before = ::umask(022);
  const AtomicFile::Outcome written = AtomicFile::create("ours", freeName());
  ::umask(before);
  ASSERT_TRUE(written);
  struct stat info;
  ASSERT_EQ(::stat(QFile::encodeName(written.value()).constData(), &info), 0);
  // The mask drops the file type bits. The usual 0666 less the umask 022 is 0644; a temporary file
  // made for its owner alone would show 0600 here.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

// On one file system the second name shares the bytes of the first; on another (the
// memory file system here) it is a whole copy. Either way what stood at the name is
// replaced and no temporary file is left.
TEST_F(AtomicFileTest, ALinkSharesTheBytesOnOneFileSystemAndCopiesAcrossTwo) {
  QTemporaryDir elsewhere(QStringLiteral("/dev/shm/pictavo-link-XXXXXX"));
  ASSERT_TRUE(elsewhere.isValid());
  struct stat mine {};
  struct stat there {};
  ASSERT_EQ(::stat(QFile::encodeName(folder_.path()).constData(), &mine), 0);
  ASSERT_EQ(::stat(QFile::encodeName(elsewhere.path()).constData(), &there), 0);
  // A hard link cannot cross file systems. Were both folders on one device, the second half of the
  // test would link again and never reach the copy.
  ASSERT_NE(mine.st_dev, there.st_dev) << "the memory file system is this one";

  write(path("recording.mp4"), "frames");
  write(path("filed.mp4"), "older");
  // Gives 0 when the file cannot be looked at, so two missing files would seem to be one. Each
  // call is therefore asserted to have succeeded before inodes are compared.
  const auto inode = [](const QString& file) {
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_ino : 0;
  };
  ASSERT_TRUE(AtomicFile::replaceWithLink(path("recording.mp4"), path("filed.mp4")));
  EXPECT_EQ(read(path("filed.mp4")), "frames");
  // Equal contents could also come from a copy; only the same inode number shows that both names
  // stand for one file.
  EXPECT_EQ(inode(path("filed.mp4")), inode(path("recording.mp4")));

  const QString copy = elsewhere.filePath(QStringLiteral("filed.mp4"));
  ASSERT_TRUE(AtomicFile::replaceWithLink(path("recording.mp4"), copy));
  EXPECT_EQ(read(copy), "frames");
  EXPECT_EQ(entries(), (QStringList{"filed.mp4", "recording.mp4"}));
  EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filed.mp4"});

  // With no source, neither the target name nor a temporary file may appear.
  EXPECT_FALSE(AtomicFile::replaceWithLink(path("gone.mp4"), path("other.mp4")));
  EXPECT_EQ(entries(), (QStringList{"filed.mp4", "recording.mp4"}));

  // A source its owner alone may read is linked for a file kept to its owner as well.
  ASSERT_TRUE(QFile::setPermissions(path("recording.mp4"), QFile::ReadOwner | QFile::WriteOwner));
  ASSERT_TRUE(
      AtomicFile::replaceWithLink(path("recording.mp4"), path("kept.mp4"), AtomicFile::Access::ownerOnly));
  // The source is already 0600, so sharing its inode gives nobody else access and no copy is
  // needed.
  EXPECT_EQ(inode(path("kept.mp4")), inode(path("recording.mp4")));
}

TEST_F(AtomicFileTest, AFinishedFileMovedOverAnotherReplacesItWhole) {
  write(path("Clip.gif"), "old GIF");
  write(path(".Clip-partial.gif"), "new GIF");
  // The source's own name must be gone afterwards, which the listing below shows as it includes
  // dot names.
  ASSERT_TRUE(AtomicFile::replaceByMoving(path(".Clip-partial.gif"), path("Clip.gif")));
  EXPECT_EQ(read(path("Clip.gif")), "new GIF");
  EXPECT_EQ(entries(), QStringList{"Clip.gif"});

  // A source that is not there leaves the target as it was.
  const auto missing = AtomicFile::replaceByMoving(path(".gone.gif"), path("Clip.gif"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);
  EXPECT_EQ(read(path("Clip.gif")), "new GIF");
}

TEST_F(AtomicFileTest, FilesKeptToItsOwnerAreHisAloneWhateverTheUmask) {
  write(path("source.gif"), "GIF89a");
  // Each call is kept as a function because it runs once under every umask in the loop below.
  const std::function<Result<void, std::error_code>()> writes[] = {
      [&] { return AtomicFile::replace("ours", path("Shot.png"), AtomicFile::Access::ownerOnly); },
      [&] {
        return AtomicFile::replaceWithCopy(path("source.gif"), path("Shot.png"),
                                           AtomicFile::Access::ownerOnly);
      },
      // A second name would share the source's permissions, which others may read: a copy.
      [&] {
        return AtomicFile::replaceWithLink(path("source.gif"), path("Shot.png"),
                                           AtomicFile::Access::ownerOnly);
      },
  };
  ASSERT_TRUE(
      QFile::setPermissions(path("source.gif"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  for (const auto& replace : writes) {
    // A umask of 0 takes nothing away, so the call itself must ask for a private mode. 0277 would
    // take the owner's write bit too: 0600 less 0277 is 0400, so the expected 0600 cannot come
    // from the mode given at creation alone.
    for (const mode_t umask : {mode_t(0), mode_t(022), mode_t(0277)}) {
      // Removing the file of the round before makes sure its mode cannot carry over. On the first
      // round there is nothing to remove, and the result is ignored.
      QFile::remove(path("Shot.png"));
      const mode_t before = ::umask(umask);
      const Result<void, std::error_code> written = replace();
      ::umask(before);
      ASSERT_TRUE(written) << written.error().message();
      struct stat info;
      ASSERT_EQ(::stat(QFile::encodeName(path("Shot.png")).constData(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0600u) << "umask " << std::oct << umask;
    }
  }
  // An old file open to everyone is replaced by a private one.
  write(path("Shot.png"), "old");
  ASSERT_TRUE(QFile::setPermissions(path("Shot.png"), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
  ASSERT_TRUE(AtomicFile::replace("new", path("Shot.png"), AtomicFile::Access::ownerOnly));
  // The old file was 0604. An empty set of permissions means that neither the group nor others can
  // read the new one.
  EXPECT_EQ(QFile::permissions(path("Shot.png")) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
  EXPECT_EQ(read(path("Shot.png")), "new");
}

}  // namespace
}  // namespace tovi
