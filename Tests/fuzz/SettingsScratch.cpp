/*
 * Turns raw bytes into an opened settings store: the private folder is emptied, the bytes become
 * the suite's file, and the preferences are then read through it.
 */
#include "SettingsScratch.h"

#include "Tovi/Common/Preferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace tovi::fuzz::SettingsScratch {

namespace {

const QString kName = QStringLiteral("org.pictavo.Pictavo.fuzz");

// Made once per process; the store reads the variable at every call.
QString folder() {
  static const QTemporaryDir dir;
  // A static initialiser, so the variable is set once, before suite() opens the store.
  static const bool pointed = qputenv(DefaultsStore::directoryVariable, QFile::encodeName(dir.path()));
  (void)pointed;
  return dir.path();
}

}  // namespace

std::shared_ptr<DefaultsStore> suite(QByteArrayView fileBytes) {
  QDir dir(folder());
  // Hidden files go too, so one input's leftovers cannot affect the next.
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(name);
  QFile file(dir.filePath(kName + QStringLiteral(".plist")));
  if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes.data(), fileBytes.size()) != fileBytes.size()) {
    qFatal("the settings scratch cannot be written: %s", qPrintable(file.errorString()));
  }
  // Flushes buffered bytes; otherwise the store could read an incomplete file.
  file.close();
  return DefaultsStore::suite(kName);
}

void readAll(const std::shared_ptr<DefaultsStore>& store) {
  const Preferences preferences(store);
  (void)preferences.lastArea();
  for (const auto& [action, raw] : RawValues<HotkeyAction>::table) (void)preferences.combo(action);
}

}  // namespace tovi::fuzz::SettingsScratch
