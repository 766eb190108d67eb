/*
 * Checks a settings store that keeps each suite in a property list file, comparing what a handle
 * returns with what the file decodes to and what a second process reads. The fixture directs the
 * store to a private folder through an environment variable, set before a test opens its first
 * suite. Tests also write, damage or delete the suite file directly, in the role of another
 * program, and expect a handle that is already open to notice at its next read. Failures are
 * covered as well: refused values, unreadable files and folders that cannot be created.
 */
#include "Platform/DefaultsStore.h"

#include "Support/EventBound.h"
#include "Support/PlistPrinter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <utility>

namespace tovi {
namespace {

// Every test gets a folder of its own for the suite files.
class DefaultsStoreTest : public ::testing::Test {
 protected:
  // The variable names a subfolder that does not exist yet, so a test can tell whether the store
  // created it.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    qputenv(DefaultsStore::directoryVariable, QFile::encodeName(dir()));
  }
  // Runs before folder_ is destroyed, so the variable does not outlast the folder it points into.
  void TearDown() override { qunsetenv(DefaultsStore::directoryVariable); }

  QString dir() const { return folder_.path() + QStringLiteral("/defaults"); }
  QString pathOf(const QString& suite) const {
    return dir() + QLatin1Char('/') + suite + QStringLiteral(".plist");
  }

  // A file that cannot be opened and an empty one both give an empty array.
  static QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A failed ASSERT leaves only this helper, not the calling test. Truncating matters when the new
  // bytes are shorter than the old ones, whose tail would otherwise remain.
  void writeFile(const QString& path, const QByteArray& bytes) const {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  // What the suite's file holds, decoded.
  PlistValue::Dictionary onDisk(const QString& suite) const {
    const std::optional<PlistValue> root = PlistValue::fromData(readFile(pathOf(suite)));
    const auto* dictionary = root ? root->get<PlistValue::Dictionary>() : nullptr;
    // A missing file, bytes that do not decode and a root of another kind all come out as an empty
    // dictionary.
    return dictionary ? *dictionary : PlistValue::Dictionary{};
  }
  // Hidden and system entries are listed too, so that a leftover temporary file with a leading dot
  // would show up.
  QStringList filesInFolder() const {
    return QDir(dir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  }

  QTemporaryDir folder_;
};

// The values are close relatives on purpose: true, 1, 1.0, the text 1 and the byte 1 would become
// equal if a kind were lost on the way. The date carries 123 ms, so rounding to whole seconds
// would show as well.
PlistValue::Dictionary everyKind() {
  return {
      {QStringLiteral("bool"), true},
      {QStringLiteral("integer"), 1},
      {QStringLiteral("double"), 1.0},
      {QStringLiteral("string"), "1"},
      {QStringLiteral("data"), QByteArray("1")},
      {QStringLiteral("date"), QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC)},
      {QStringLiteral("array"), PlistValue::Array{1, "two"}},
      {QStringLiteral("dictionary"), PlistValue::Dictionary{{QStringLiteral("k"), false}}},
  };
}

TEST_F(DefaultsStoreTest, KeepsEveryKindApartInMemoryAndOnDisk) {
  {
    // The block ends this handle's life. Live handles of one suite are the same object, so a
    // second one opened beside it could answer from memory instead of the file.
    const auto store = DefaultsStore::suite(QStringLiteral("kinds"));
    for (const auto& [key, value] : everyKind()) ASSERT_TRUE(store->set(key, value));
  }
  EXPECT_EQ(onDisk(QStringLiteral("kinds")), everyKind());
  // A fresh object reads the file back.
  const auto store = DefaultsStore::suite(QStringLiteral("kinds"));
  EXPECT_EQ(store->contents(), everyKind());
  EXPECT_EQ(store->get<bool>(QStringLiteral("bool")), true);
  EXPECT_EQ(store->get<qint64>(QStringLiteral("integer")), 1);
  EXPECT_EQ(store->get<double>(QStringLiteral("double")), 1.0);
  EXPECT_EQ(store->get<QString>(QStringLiteral("string")), QStringLiteral("1"));
  EXPECT_EQ(store->get<QByteArray>(QStringLiteral("data")), QByteArray("1"));
  // No kind passes for another.
  EXPECT_EQ(store->get<bool>(QStringLiteral("integer")), std::nullopt);
  EXPECT_EQ(store->get<qint64>(QStringLiteral("bool")), std::nullopt);
  EXPECT_EQ(store->get<qint64>(QStringLiteral("double")), std::nullopt);
  EXPECT_EQ(store->get<double>(QStringLiteral("integer")), std::nullopt);
  EXPECT_EQ(store->get<QString>(QStringLiteral("data")), std::nullopt);
  EXPECT_EQ(store->get<QByteArray>(QStringLiteral("string")), std::nullopt);
  EXPECT_EQ(store->get<PlistValue::Array>(QStringLiteral("dictionary")), std::nullopt);
  // Absent is its own answer.
  EXPECT_EQ(store->value(QStringLiteral("missing")), std::nullopt);
  EXPECT_EQ(store->get<bool>(QStringLiteral("missing")), std::nullopt);
}

// The settings are the user's own: written readable by their owner alone whatever the
// umask, and a file an earlier version left open to others is closed once it is read.
TEST_F(DefaultsStoreTest, TheFileIsItsOwnersAlone) {
  const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
  // With no umask, nothing but the mode the store itself asks for can keep the group and others
  // out. The umask belongs to the whole process, so it is put back before the assertion below,
  // which would leave the test early on failure.
  const mode_t umask = ::umask(0);
  const bool written = DefaultsStore::suite(QStringLiteral("fresh"))->set(QStringLiteral("k"), 1);
  ::umask(umask);
  ASSERT_TRUE(written);
  EXPECT_EQ(QFile::permissions(pathOf(QStringLiteral("fresh"))) & others, QFile::Permissions());
  // Guards against passing with no permissions at all, which would satisfy the line above too.
  EXPECT_TRUE(QFile::permissions(pathOf(QStringLiteral("fresh"))) & QFile::ReadOwner);

  writeFile(pathOf(QStringLiteral("old")), *PlistValue(PlistValue::Dictionary{{QStringLiteral("k"), 2}}).binaryData());
  ASSERT_TRUE(QFile::setPermissions(pathOf(QStringLiteral("old")),
                                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
  EXPECT_EQ(DefaultsStore::suite(QStringLiteral("old"))->integerValue(QStringLiteral("k")), 2);
  EXPECT_EQ(QFile::permissions(pathOf(QStringLiteral("old"))) & others, QFile::Permissions());
}

TEST_F(DefaultsStoreTest, LenientFlagAndCounterReaders) {
  const auto store = DefaultsStore::suite(QStringLiteral("lenient"));
  // Numbers count as true unless they are zero or NaN, and as counters they are cut towards zero
  // (-2.9 gives -2) and clamped to the 64-bit range (1e300 gives its maximum). Text is trimmed and
  // read as a number, so " 12 " gives 12; words such as YES set the flag but count 0. Bytes and
  // arrays give false and 0.
  const struct {
    PlistValue stored;
    bool flag;
    qint64 counter;
  } cases[] = {
      {true, true, 1},
      {false, false, 0},
      {5, true, 5},
      {0, false, 0},
      {2.9, true, 2},
      {-2.9, true, -2},
      {1e300, true, std::numeric_limits<qint64>::max()},
      {-1e300, true, std::numeric_limits<qint64>::min()},
      {std::nan(""), false, 0},
      {"true", true, 0},
      {" YES ", true, 0},
      {" 12 ", true, 12},
      {"3.7", true, 3},
      {"0", false, 0},
      {"false", false, 0},
      {"abc", false, 0},
      {QByteArray("1"), false, 0},
      {PlistValue::Array{1}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.stored));
    // One key is reused for the whole table, so a stored value is also replaced by one of another
    // kind.
    ASSERT_TRUE(store->set(QStringLiteral("k"), c.stored));
    EXPECT_EQ(store->boolValue(QStringLiteral("k")), c.flag);
    EXPECT_EQ(store->integerValue(QStringLiteral("k")), c.counter);
  }
  EXPECT_FALSE(store->boolValue(QStringLiteral("missing")));
  EXPECT_EQ(store->integerValue(QStringLiteral("missing")), 0);
}

TEST_F(DefaultsStoreTest, SuiteNeverWrittenLeavesNoFile) {
  const auto store = DefaultsStore::suite(QStringLiteral("untouched"));
  EXPECT_TRUE(store->contents().empty());
  EXPECT_EQ(store->value(QStringLiteral("k")), std::nullopt);
  // Removing an absent key succeeds as there is nothing to do, and it must not create the folder
  // or a file.
  EXPECT_TRUE(store->remove(QStringLiteral("k")));
  EXPECT_FALSE(QFileInfo::exists(dir()));

  ASSERT_TRUE(store->set(QStringLiteral("k"), 1));
  // These eight characters open a binary property list, so this tells it from the XML form.
  EXPECT_TRUE(readFile(pathOf(QStringLiteral("untouched"))).startsWith("bplist00"));
  // Written in place: no temporary file stays behind.
  EXPECT_EQ(filesInFolder(), QStringList{QStringLiteral("untouched.plist")});
}

TEST_F(DefaultsStoreTest, RemoveAndRemoveDomainReachTheFile) {
  const auto store = DefaultsStore::suite(QStringLiteral("removal"));
  ASSERT_TRUE(store->set(QStringLiteral("a"), 1));
  ASSERT_TRUE(store->set(QStringLiteral("b"), 2));
  ASSERT_TRUE(store->remove(QStringLiteral("a")));
  EXPECT_EQ(onDisk(QStringLiteral("removal")), (PlistValue::Dictionary{{QStringLiteral("b"), 2}}));

  ASSERT_TRUE(store->removeDomain());
  EXPECT_TRUE(store->contents().empty());
  EXPECT_FALSE(QFileInfo::exists(pathOf(QStringLiteral("removal"))));
  // The file is already gone: removing the domain twice is still a success.
  EXPECT_TRUE(store->removeDomain());

  // The handle stays usable after its domain is removed, and the earlier keys must not come back
  // with the new one.
  ASSERT_TRUE(store->set(QStringLiteral("c"), 3));
  EXPECT_EQ(onDisk(QStringLiteral("removal")), (PlistValue::Dictionary{{QStringLiteral("c"), 3}}));
}

TEST_F(DefaultsStoreTest, HandlesOfOneSuiteShareItsValues) {
  const auto first = DefaultsStore::suite(QStringLiteral("shared"));
  const auto second = DefaultsStore::suite(QStringLiteral("shared"));
  // Compares the pointers, not the contents: one name gives one object, so both handles work on
  // the same values.
  EXPECT_EQ(first, second);
  EXPECT_NE(first, DefaultsStore::suite(QStringLiteral("other")));
  EXPECT_EQ(DefaultsStore::standard()->name(), QStringLiteral("org.pictavo.Pictavo"));
  EXPECT_EQ(DefaultsStore::standard()->filePath(), pathOf(QStringLiteral("org.pictavo.Pictavo")));
}

TEST_F(DefaultsStoreTest, DefaultFolderFollowsXdgConfigHome) {
  // The override from SetUp wins over the default folder, so it has to go first. The expected path
  // below takes XDG_CONFIG_HOME from the environment, which therefore must have it set.
  qunsetenv(DefaultsStore::directoryVariable);
  EXPECT_EQ(DefaultsStore::directory(),
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/org.pictavo.Pictavo"));
}

TEST_F(DefaultsStoreTest, RefusesNamesThatAreNoFileNames) {
  // The last name is built with its length, 3, because a plain C string would end at the NUL and
  // leave the acceptable name "a".
  for (const QString& name :
       {QString(), QStringLiteral(".hidden"), QStringLiteral(".."), QStringLiteral("a/b"),
        QStringLiteral("/etc/passwd"), QString::fromUtf8("a\0b", 3)}) {
    EXPECT_EQ(DefaultsStore::suite(name), nullptr) << name.toStdString();
  }
  // Dots inside a name are fine; it is the leading dot that is refused above.
  EXPECT_NE(DefaultsStore::suite(QStringLiteral("org.pictavo.Pictavo.defaults-1B4E28BA")), nullptr);
}

TEST_F(DefaultsStoreTest, SeesAndKeepsWhatAnotherWriterPutInTheFile) {
  const auto store = DefaultsStore::suite(QStringLiteral("external"));
  ASSERT_TRUE(store->set(QStringLiteral("mine"), 1));
  // Another process replaces the file with one more key.
  writeFile(pathOf(QStringLiteral("external")),
            *PlistValue(PlistValue::Dictionary{{QStringLiteral("mine"), 1}, {QStringLiteral("theirs"), 2}})
                 .binaryData());
  // The handle was open before the file changed, so this read must look at the file again.
  EXPECT_EQ(store->get<qint64>(QStringLiteral("theirs")), 2);
  // The new key is added to what the other writer left. Writing back only the values this handle
  // had set would drop "theirs".
  ASSERT_TRUE(store->set(QStringLiteral("later"), 3));
  EXPECT_EQ(onDisk(QStringLiteral("external")),
            (PlistValue::Dictionary{
                {QStringLiteral("mine"), 1}, {QStringLiteral("theirs"), 2}, {QStringLiteral("later"), 3}}));
  // The other process removes the domain: nothing is left here either.
  ASSERT_TRUE(QFile::remove(pathOf(QStringLiteral("external"))));
  // A deleted file means an empty suite; the values still in memory must not be brought back.
  EXPECT_TRUE(store->contents().empty());
}

TEST_F(DefaultsStoreTest, RefusesValuesThatCannotBeStored) {
  const auto store = DefaultsStore::suite(QStringLiteral("invalid"));
  ASSERT_TRUE(store->set(QStringLiteral("k"), 1));
  // An invalid date is turned down before it reaches memory or the file, unlike a failed write,
  // whose value stays readable in this process.
  EXPECT_FALSE(store->set(QStringLiteral("date"), QDateTime()));
  EXPECT_EQ(store->contents(), (PlistValue::Dictionary{{QStringLiteral("k"), 1}}));
  EXPECT_EQ(onDisk(QStringLiteral("invalid")), store->contents());
}

TEST_F(DefaultsStoreTest, DamagedFileReadsEmptyAndIsSetAside) {
  const QByteArray good = *PlistValue(PlistValue::Dictionary{{QStringLiteral("k"), "value"}}).binaryData();
  // A binary property list ends with the trailer that locates its objects, so losing the last 10
  // bytes makes it unreadable. The last two cases decode well but have no dictionary at the root,
  // which counts as damage too.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"truncated", good.left(good.size() - 10)},
      {"empty", QByteArray()},
      {"not a property list", QByteArray("afterCopy=true\n")},
      {"array at the root", *PlistValue(PlistValue::Array{1, 2}).binaryData()},
      {"XML text at the root",
       QByteArray("<?xml version=\"1.0\"?><plist version=\"1.0\"><string>x</string></plist>")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference points into the array, so the difference is the case's index: suites damaged-0
    // to damaged-5, each with files of its own.
    const QString suite = QStringLiteral("damaged-") + QString::number(&c - cases);
    const QString path = pathOf(suite);
    writeFile(path, c.bytes);
    const auto store = DefaultsStore::suite(suite);
    // Asked before any value is read, so this call must itself load the file and move it away.
    EXPECT_EQ(store->setAsideFile(), path + QStringLiteral(".corrupt"));
    EXPECT_TRUE(store->contents().empty());
    EXPECT_EQ(readFile(path + QStringLiteral(".corrupt")), c.bytes);
    EXPECT_FALSE(QFileInfo::exists(path));

    ASSERT_TRUE(store->set(QStringLiteral("fresh"), true));
    EXPECT_EQ(onDisk(suite), (PlistValue::Dictionary{{QStringLiteral("fresh"), true}}));
    // The first write after the damage creates a new file and leaves the copy as it was.
    EXPECT_EQ(readFile(path + QStringLiteral(".corrupt")), c.bytes);
  }
}

TEST_F(DefaultsStoreTest, SecondDamagedFileKeepsTheFirstSetAside) {
  const QString path = pathOf(QStringLiteral("twice"));
  writeFile(path, "first");
  const auto store = DefaultsStore::suite(QStringLiteral("twice"));
  // This read moves the first file away. Without it the next writeFile would overwrite those bytes
  // and only one copy could exist.
  EXPECT_TRUE(store->contents().empty());
  writeFile(path, "second");
  EXPECT_TRUE(store->contents().empty());
  EXPECT_EQ(readFile(path + QStringLiteral(".corrupt")), QByteArray("first"));
  EXPECT_EQ(readFile(path + QStringLiteral(".corrupt-2")), QByteArray("second"));
  // With several copies, the latest one is reported.
  EXPECT_EQ(store->setAsideFile(), path + QStringLiteral(".corrupt-2"));
}

TEST_F(DefaultsStoreTest, AReadableOrMissingFileIsNeverSetAside) {
  const QString path = pathOf(QStringLiteral("sound"));
  const auto store = DefaultsStore::suite(QStringLiteral("sound"));
  EXPECT_EQ(store->setAsideFile(), std::nullopt) << "no file yet";
  ASSERT_TRUE(store->set(QStringLiteral("k"), 1));
  EXPECT_EQ(store->setAsideFile(), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".corrupt")));
}

TEST_F(DefaultsStoreTest, NeverWritesOverWhatItCannotRead) {
  // A folder where the file should be: not readable, not to be replaced.
  const QString path = pathOf(QStringLiteral("blocked"));
  // The path itself becomes a folder, and the one inside keeps it from being removed as an empty
  // folder.
  ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/inside")));
  const auto store = DefaultsStore::suite(QStringLiteral("blocked"));
  EXPECT_TRUE(store->contents().empty());
  EXPECT_FALSE(store->set(QStringLiteral("k"), 1));
  // The process still sees its own value.
  EXPECT_EQ(store->get<qint64>(QStringLiteral("k")), 1);
  EXPECT_TRUE(QFileInfo(path + QStringLiteral("/inside")).isDir());
}

TEST_F(DefaultsStoreTest, FailedWriteIsReportedAndKeptInMemory) {
  // A file where the suite folder should be.
  writeFile(folder_.path() + QStringLiteral("/defaults"), "not a folder");
  // Opening the suite works even though its folder cannot be created; the trouble shows only when
  // a value is written.
  const auto store = DefaultsStore::suite(QStringLiteral("nowhere"));
  EXPECT_FALSE(store->set(QStringLiteral("k"), 1));
  EXPECT_EQ(store->get<qint64>(QStringLiteral("k")), 1);
}

// Runs the reader helper; its stdout and exit status.
std::pair<QByteArray, int> runReader(const QStringList& arguments) {
  QProcess process;
  process.start(QStringLiteral(PICTAVO_DEFAULTS_READER), arguments);
  // Status -1 with no output stands for a helper that did not start or finish in time, so it
  // cannot be taken for a success.
  if (!process.waitForFinished(test::eventBound)) return {{}, -1};
  return {process.readAllStandardOutput(), process.exitCode()};
}

TEST_F(DefaultsStoreTest, SecondProcessReadsWhatThisOneWrote) {
  const auto store = DefaultsStore::suite(QStringLiteral("org.pictavo.Pictavo.crossprocess"));
  for (const auto& [key, value] : everyKind()) ASSERT_TRUE(store->set(key, value));
  // The helper inherits this process's environment, and with it the folder set in SetUp.
  const auto [output, status] = runReader({QStringLiteral("contents"), store->name()});
  ASSERT_EQ(status, 0);
  EXPECT_EQ(PlistValue::fromData(output), PlistValue(everyKind()));

  // A change is there for the next reader at once.
  ASSERT_TRUE(store->set(QStringLiteral("integer"), 2));
  ASSERT_TRUE(store->remove(QStringLiteral("bool")));
  PlistValue::Dictionary expected = everyKind();
  expected.erase(QStringLiteral("bool"));
  // The key is already there, and a plain insert would keep the old 1.
  expected.insert_or_assign(QStringLiteral("integer"), 2);
  // The exit status is not looked at here: a failed run gives no output that could equal the
  // expected dictionary.
  EXPECT_EQ(PlistValue::fromData(runReader({QStringLiteral("contents"), store->name()}).first),
            PlistValue(expected));
}

}  // namespace
}  // namespace tovi
