#include "Tovi/Common/LoginItem.h"

#include "Tovi/Common/LaunchArguments.h"
#include "ToviKit/Files/AtomicFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace tovi::LoginItem {

namespace {

void logFailure(const std::error_code& error) {
  // Verbatim: the error's text is never taken as a format.
  const QString line = QStringLiteral("Pictavo login item: ") + QString::fromStdString(error.message());
  qWarning("%s", qUtf8Printable(line));
}

std::error_code writeEntry() {
  const QString path = entryPath();
  std::error_code error;
  std::filesystem::create_directories(QFileInfo(path).absolutePath().toStdString(), error);
  if (error) return error;
  const auto written = AtomicFile::replace(entry(QCoreApplication::applicationFilePath()), path);
  return written ? std::error_code() : written.error();
}

std::error_code removeEntry() {
  // unlink, not remove: a folder in the entry's place is an error, never deleted.
  if (::unlink(QFile::encodeName(entryPath()).constData()) != 0) return {errno, std::generic_category()};
  return {};
}

}  // namespace

QString entryPath() {
  // The base directory spec ignores a relative XDG_CONFIG_HOME.
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (!QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/autostart/org.pictavo.Pictavo.desktop");
}

QString execArgument(const QString& argument) {
  // Inside double quotes a launcher takes \" \` \$ \\ as escapes; the value as a whole is
  // a string whose own escapes are undone first, so every backslash is doubled once more.
  // "%" starts a field code anywhere on the line and is written "%%".
  QString quoted;
  for (const QChar c : argument) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QStringLiteral("\\\\");
    switch (c.unicode()) {
      case u'\\':
        quoted += QStringLiteral("\\\\");
        break;
      case u'\n':
        quoted += QStringLiteral("\\n");
        break;
      case u'\t':
        quoted += QStringLiteral("\\t");
        break;
      case u'\r':
        quoted += QStringLiteral("\\r");
        break;
      case u'%':
        quoted += QStringLiteral("%%");
        break;
      default:
        quoted += c;
    }
  }
  return u'"' + quoted + u'"';
}

QByteArray entry(const QString& executable) {
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Pictavo\n"
                           "Exec=%1 %2\n"
                           "X-GNOME-Autostart-enabled=true\n")
                           .arg(execArgument(executable), QLatin1String(LaunchArguments::loginMarker));
  return text.toUtf8();
}

void set(bool on) {
  if (const std::error_code error = on ? writeEntry() : removeEntry()) logFailure(error);
}

bool enabled() {
  QFile file(entryPath());
  if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  bool inEntry = false;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    if (line.startsWith('[')) {
      inEntry = line == "[Desktop Entry]";
    } else if (inEntry) {
      const qsizetype equals = line.indexOf('=');
      const QByteArray key = line.left(equals).trimmed();
      const QByteArray value = line.mid(equals + 1).trimmed();
      if (key == "Hidden" && value == "true") return false;
      if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
  }
  return true;
}

}  // namespace tovi::LoginItem
