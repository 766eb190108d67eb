#include "Platform/DesktopEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

#include <sys/stat.h>

namespace tovi::DesktopEntries {

namespace {

// The folders to look in, first first.
QStringList applicationFolders() {
  QString home = qEnvironmentVariable("XDG_DATA_HOME");
  if (home.isEmpty()) home = QDir::homePath() + QStringLiteral("/.local/share");
  QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
  if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
  QStringList folders{home + QStringLiteral("/applications")};
  for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts))
    folders << dir + QStringLiteral("/applications");
  return folders;
}

// A value with the escapes of the desktop entry format undone.
QString unescaped(const QString& value) {
  QString text;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != u'\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    static const QHash<QChar, QChar> escapes{{u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}};
    const QChar next = value[++i];
    text += escapes.value(next, next);
  }
  return text;
}

struct Entry {
  QString name;
  QString startupClass;
  // Deleted (Hidden=true), or not an application (a link, a folder).
  bool ignored = false;
};

// The keys of the [Desktop Entry] group that name the application: Name in the first of
// the `wanted` languages the entry has, else the plain Name.
Entry read(const QString& path, const QStringList& wanted) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QHash<QString, QString> keys;
  bool inMainGroup = false;
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (line.startsWith(u'[')) {
      inMainGroup = line == u"[Desktop Entry]";
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (!inMainGroup || line.startsWith(u'#') || equals < 0) continue;
    const QString key = line.left(equals).trimmed();
    if (!keys.contains(key)) keys.insert(key, unescaped(line.mid(equals + 1).trimmed()));
  }
  Entry entry;
  entry.name = keys.value(QStringLiteral("Name"));
  for (const QString& language : wanted) {
    const QString localised = keys.value(QStringLiteral("Name[%1]").arg(language));
    if (!localised.isEmpty()) {
      entry.name = localised;
      break;
    }
  }
  entry.startupClass = keys.value(QStringLiteral("StartupWMClass"));
  entry.ignored = keys.value(QStringLiteral("Hidden")) == u"true" ||
                  keys.value(QStringLiteral("Type"), QStringLiteral("Application")) != u"Application";
  return entry;
}

// The locale's names for Name[...], most specific first: "de_AT", then "de".
QStringList languages() {
  const QString locale = QLocale().name();
  if (locale == u"C") return {};
  QStringList names{locale};
  if (const qsizetype underscore = locale.indexOf(u'_'); underscore > 0) names << locale.left(underscore);
  return names;
}

// Names by lower-case StartupWMClass and by lower-case file name.
struct Index {
  QHash<QString, QString> byClass;
  QHash<QString, QString> byFileName;
};

Index build(const QStringList& folders, const QStringList& wanted) {
  Index index;
  QSet<QString> seen;
  for (const QString& folder : folders) {
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      // An entry's identity is its path below the folder, "/" read as "-".
      const QString id = QDir(folder).relativeFilePath(path).replace(u'/', u'-');
      if (seen.contains(id)) continue;
      seen.insert(id);
      const Entry entry = read(path, wanted);
      if (entry.ignored || entry.name.isEmpty()) continue;
      // The first entry that claims a class or a file name keeps it.
      const auto claim = [&](QHash<QString, QString>& names, const QString& key) {
        if (!key.isEmpty() && !names.contains(key)) names.insert(key, entry.name);
      };
      claim(index.byClass, entry.startupClass.toLower());
      claim(index.byFileName, QFileInfo(path).completeBaseName().toLower());
    }
  }
  return index;
}

// What the index was built from: the folders and when each last changed, to the nanosecond.
QStringList stamp(const QStringList& folders) {
  QStringList stamps;
  for (const QString& folder : folders) {
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(folder).constData(), &info) == 0;
    stamps << QStringLiteral("%1@%2.%3")
                  .arg(folder)
                  .arg(exists ? qint64(info.st_mtim.tv_sec) : -1)
                  .arg(exists ? qint64(info.st_mtim.tv_nsec) : 0);
  }
  return stamps;
}

}  // namespace

QString applicationName(const QString& windowClass) {
  if (windowClass.isEmpty()) return windowClass;
  // Read again only when an applications folder or the language changed.
  static QStringList builtFrom;
  static Index index;
  const QStringList folders = applicationFolders();
  const QStringList wanted = languages();
  if (const QStringList now = stamp(folders) + wanted; now != builtFrom) {
    index = build(folders, wanted);
    builtFrom = now;
  }
  const QString key = windowClass.toLower();
  return index.byClass.value(key, index.byFileName.value(key, windowClass));
}

}  // namespace tovi::DesktopEntries
