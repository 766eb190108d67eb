#pragma once

#include "ToviKit/PropertyList/PlistValue.h"

#include <QLatin1String>
#include <QString>

#include <memory>
#include <optional>

namespace tovi {

// The per-user key-value store of settings: typed property-list values under text keys,
// one binary property-list file per suite, written through atomically on every change so
// that another process opening the suite sees it at once. The files are their owner's
// alone (0600). Main thread only.
class DefaultsStore {
 public:
  // The standard suite's name; scratch suites are named after it ("….savecheck").
  static constexpr QLatin1String bundleIdentifier{"org.pictavo.Pictavo"};
  // When set and not empty, names the folder of the suite files in place of
  // $XDG_CONFIG_HOME/org.pictavo.Pictavo.
  static constexpr const char* directoryVariable = "PICTAVO_DEFAULTS_DIR";

  // The application's own suite.
  static std::shared_ptr<DefaultsStore> standard();
  // The suite of that name in the current folder. A process holds one object per file, so
  // every handle of a suite sees the others' writes. Nothing for a name that cannot be a
  // file name: empty, holding "/" or NUL, or starting with a dot.
  static std::shared_ptr<DefaultsStore> suite(const QString& name);
  // The folder of the suite files, read from the environment at each call.
  static QString directory();

  DefaultsStore(const DefaultsStore&) = delete;
  DefaultsStore& operator=(const DefaultsStore&) = delete;

  const QString& name() const { return name_; }
  const QString& filePath() const { return path_; }

  // Any value; nothing when the key is absent.
  std::optional<PlistValue> value(const QString& key) const;
  // The value when it is exactly of kind T (bool, qint64, double, QString, QByteArray,
  // QDateTime, PlistValue::Array or PlistValue::Dictionary); nothing when the key is
  // absent or holds another kind.
  template <typename T>
  std::optional<T> get(const QString& key) const {
    const std::optional<PlistValue> v = value(key);
    if (const T* t = v ? v->get<T>() : nullptr) return *t;
    return std::nullopt;
  }
  // Lenient readers for flags and counters. A Boolean or a number counts as true when it
  // is not zero, a text when it is "true" or "yes" in any case or a non-zero number; every
  // other value and an absent key give false.
  bool boolValue(const QString& key) const;
  // A Boolean gives 0 or 1, a fractional number its whole part (clamped to 64 bits), a
  // text the number it holds; every other value and an absent key give 0.
  qint64 integerValue(const QString& key) const;
  // Every key with its value.
  PlistValue::Dictionary contents() const;
  // Where this process last moved the suite's file aside because it was damaged (the
  // suite then started empty); none when it never did. Reads the file first.
  std::optional<QString> setAsideFile() const;

  // Each of these returns whether the suite's file holds the change. A value that cannot
  // be stored (an invalid date, nesting too deep) changes nothing; a failed write keeps
  // the change in memory for this process and is logged.
  bool set(const QString& key, PlistValue value);
  bool remove(const QString& key);
  // Forgets every key and deletes the suite's file.
  bool removeDomain();

 private:
  // What identifies one version of the file on disk.
  struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    bool regularFile = false;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
  };

  DefaultsStore(QString name, QString path);
  static std::optional<FileStamp> stampOf(const QString& path);

  // Reloads the values when the file changed since this process last read or wrote it.
  // A file that is not a property-list dictionary is renamed aside and reads as empty.
  void refresh() const;
  void setAside() const;
  bool write(const PlistValue::Dictionary& values);

  QString name_;
  QString path_;
  mutable PlistValue::Dictionary values_;
  // The file as last seen; nothing while there is none.
  mutable std::optional<FileStamp> stamp_;
  mutable std::optional<QString> setAside_;
  // False while a file that could be neither read nor set aside is in the way: writing
  // would destroy it.
  mutable bool writable_ = true;
};

}  // namespace tovi
