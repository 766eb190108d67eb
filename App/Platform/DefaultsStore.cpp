/*
 * Keeps a suite's settings in memory as a copy of its file, and stats the file before reads, set()
 * and remove() to reload it only when its stamp differs. The two changing methods edit a copy of
 * the dictionary and hand it to write(), which encodes all of it, replaces the file and records
 * the new stamp. Values, stamp and write permission are mutable state shared with the const
 * readers, so refresh() has to run before values_ is used. A file that does not parse is moved out
 * of the way and the suite goes on empty.
 */
#include "Platform/DefaultsStore.h"

#include "ToviKit/Files/AtomicFile.h"
#include "ToviKit/Files/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include <sys/stat.h>
#include <unistd.h>

namespace tovi {

namespace {

constexpr const char* logPrefix = "Pictavo defaults:";

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Whole part, clamped to the 64-bit range; not a number gives 0.
qint64 truncated(double d) {
  // Converting a double outside the 64-bit range is undefined, so the limits are tested before the
  // cast. 2^63 is already one past the maximum, hence >=, while -2^63 still fits. 2.9 gives 2,
  // -2.9 gives -2 and 1e19 gives the maximum.
  if (std::isnan(d)) return 0;
  if (d >= 0x1p63) return std::numeric_limits<qint64>::max();
  if (d < -0x1p63) return std::numeric_limits<qint64>::min();
  return qint64(d);
}

bool validSuiteName(const QString& name) {
  return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/')) &&
         !name.contains(QChar(u'\0'));
}

}  // namespace

// Inode and nanoseconds tell apart two versions of equal size written within the same second. The
// mode is left out beyond the file type, so changing permissions alone causes no reload. A stat
// that fails for whatever reason counts as no file.
std::optional<DefaultsStore::FileStamp> DefaultsStore::stampOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return std::nullopt;
  return FileStamp{quint64(info.st_dev),        quint64(info.st_ino),         qint64(info.st_size),
                   qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), S_ISREG(info.st_mode)};
}

DefaultsStore::DefaultsStore(QString name, QString path) : name_(std::move(name)), path_(std::move(path)) {}

QString DefaultsStore::directory() {
  const QString chosen = qEnvironmentVariable(directoryVariable);
  // A relative folder is taken from the working directory: "cfg" under /home/u becomes
  // /home/u/cfg.
  if (!chosen.isEmpty()) return QDir::cleanPath(QDir(chosen).absolutePath());
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
         bundleIdentifier;
}

std::shared_ptr<DefaultsStore> DefaultsStore::standard() { return suite(bundleIdentifier); }

std::shared_ptr<DefaultsStore> DefaultsStore::suite(const QString& name) {
  if (!validSuiteName(name)) return nullptr;
  // Keyed by file, so a test that points the folder elsewhere gets fresh suites.
  static std::map<QString, std::weak_ptr<DefaultsStore>> open;
  // Has to come before the slot is taken: a new slot holds an empty pointer, which counts as
  // expired and would be erased under the reference.
  std::erase_if(open, [](const auto& entry) { return entry.second.expired(); });
  const QString path = directory() + QLatin1Char('/') + name + QStringLiteral(".plist");
  std::weak_ptr<DefaultsStore>& slot = open[path];
  if (std::shared_ptr<DefaultsStore> existing = slot.lock()) return existing;
  // The constructor is private, so std::make_shared cannot call it.
  std::shared_ptr<DefaultsStore> store(new DefaultsStore(name, path));
  slot = store;
  return store;
}

void DefaultsStore::refresh() const {
  const std::optional<FileStamp> stamp = stampOf(path_);
  if (!stamp) {
    // Gone since it was read (the domain removed by another process): empty. Never
    // written: whatever this process holds stays.
    if (stamp_) values_.clear();
    // Without a stamp, a file that appears later counts as changed and its contents replace the
    // values held here.
    stamp_.reset();
    writable_ = true;
    return;
  }
  if (stamp_ == stamp) return;
  // Recorded before the read, so a change that lands between the stat and the read shows as a new
  // stamp next time. An unreadable file keeps its stamp too, and is not tried again until that
  // changes.
  stamp_ = stamp;
  values_.clear();

  QFile file(path_);
  // The type is tested first so that a folder or a pipe is never opened; opening a pipe could
  // block.
  if (!stamp->regularFile || !file.open(QIODevice::ReadOnly)) {
    qWarning().noquote() << logPrefix << "cannot read" << path_ << "-"
                         << (stamp->regularFile ? file.errorString() : QStringLiteral("not a file"));
    writable_ = false;
    return;
  }
  const std::optional<PlistValue> root = PlistValue::fromData(file.readAll());
  // Null both for bytes that do not parse and for a root of another kind, such as an array.
  if (const PlistValue::Dictionary* dictionary = root ? root->get<PlistValue::Dictionary>() : nullptr) {
    values_ = *dictionary;
    writable_ = true;
    // Earlier versions wrote it readable by everyone.
    if (const auto closed = PrivateFiles::closeToOthers(path_); !closed)
      qWarning().noquote() << logPrefix << "cannot make" << path_ << "private -"
                           << QString::fromLocal8Bit(closed.error().message());
    return;
  }
  setAside();
}

void DefaultsStore::setAside() const {
  // Earlier set-aside files survive: the move never replaces one.
  int attempt = 0;
  // The first call names "<path>.corrupt", the second "<path>.corrupt-2".
  const AtomicFile::Outcome aside = AtomicFile::move(path_, [&] {
    ++attempt;
    return path_ + QStringLiteral(".corrupt") +
           (attempt == 1 ? QString() : QLatin1Char('-') + QString::number(attempt));
  });
  if (!aside) {
    qWarning().noquote() << logPrefix << path_ << "is no property-list dictionary and cannot be set aside";
    // The values stay empty and write() refuses until a refresh finds the file gone or readable,
    // or removeDomain() resets the flag.
    writable_ = false;
    return;
  }
  qWarning().noquote() << logPrefix << path_ << "is no property-list dictionary; set aside as"
                       << aside.value();
  setAside_ = aside.value();
  // The path is free now. A stamp left here would make the next refresh() take the file for
  // deleted and clear values that a failed write had kept in memory.
  stamp_.reset();
  writable_ = true;
}

std::optional<PlistValue> DefaultsStore::value(const QString& key) const {
  refresh();
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool DefaultsStore::boolValue(const QString& key) const {
  const std::optional<PlistValue> v = value(key);
  if (!v) return false;
  if (const bool* b = v->get<bool>()) return *b;
  if (const qint64* i = v->get<qint64>()) return *i != 0;
  // NaN compares unequal to zero, so it needs its own test to read as false.
  if (const double* d = v->get<double>()) return *d != 0 && !std::isnan(*d);
  if (const QString* s = v->get<QString>()) {
    const QString text = s->trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0) {
      return true;
    }
    // "0.5" is true here although integerValue() gives 0 for it; "on" is no number and gives
    // false.
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok && number != 0;
  }
  return false;
}

qint64 DefaultsStore::integerValue(const QString& key) const {
  const std::optional<PlistValue> v = value(key);
  if (!v) return 0;
  if (const bool* b = v->get<bool>()) return *b ? 1 : 0;
  if (const qint64* i = v->get<qint64>()) return *i;
  if (const double* d = v->get<double>()) return truncated(*d);
  if (const QString* s = v->get<QString>()) {
    const QString text = s->trimmed();
    bool ok = false;
    // Tried before the double so that large whole numbers stay exact: "9007199254740993" would
    // lose its last digit as a double. "2.9" fails here and becomes 2 below.
    const qint64 whole = text.toLongLong(&ok);
    if (ok) return whole;
    const double number = text.toDouble(&ok);
    return ok ? truncated(number) : 0;
  }
  return 0;
}

PlistValue::Dictionary DefaultsStore::contents() const {
  refresh();
  return values_;
}

std::optional<QString> DefaultsStore::setAsideFile() const {
  refresh();
  return setAside_;
}

bool DefaultsStore::set(const QString& key, PlistValue value) {
  refresh();
  // Working on a copy leaves values_ untouched when write() cannot encode the new value.
  PlistValue::Dictionary changed = values_;
  changed.insert_or_assign(key, std::move(value));
  return write(changed);
}

bool DefaultsStore::remove(const QString& key) {
  refresh();
  if (!values_.contains(key)) return true;
  PlistValue::Dictionary changed = values_;
  changed.erase(key);
  return write(changed);
}

bool DefaultsStore::write(const PlistValue::Dictionary& values) {
  const std::optional<QByteArray> bytes = PlistValue(values).binaryData();
  if (!bytes) {
    qWarning().noquote() << logPrefix << "a value for" << name_ << "cannot be stored";
    return false;
  }
  // Comes after the encoding and before the disk steps: a failure below leaves the change in
  // memory, where it lasts until refresh() sees a different file.
  values_ = values;
  if (!writable_) {
    qWarning().noquote() << logPrefix << "not writing" << path_ << "over a file it cannot read";
    return false;
  }
  const QString folder = QFileInfo(path_).absolutePath();
  if (!QDir().mkpath(folder)) {
    qWarning().noquote() << logPrefix << "cannot write" << path_ << "- cannot make the folder" << folder;
    return false;
  }
  const Result<void, std::error_code> written =
      AtomicFile::replace(*bytes, path_, AtomicFile::Access::ownerOnly);
  if (!written) {
    qWarning().noquote() << logPrefix << "cannot write" << path_ << "-"
                         << QString::fromLocal8Bit(written.error().message());
    return false;
  }
  // Our own write is no change to reload.
  stamp_ = stampOf(path_);
  return true;
}

// Memory is cleared whether or not the delete succeeds. With the stamp gone, a file that could not
// be deleted is loaded again by the next read. A file that was already missing counts as success.
bool DefaultsStore::removeDomain() {
  values_.clear();
  stamp_.reset();
  writable_ = true;
  if (::unlink(QFile::encodeName(path_).constData()) != 0 && errno != ENOENT) {
    qWarning().noquote() << logPrefix << "cannot delete" << path_ << "-" << systemError();
    return false;
  }
  return true;
}

}  // namespace tovi
