#include "ToviKit/Imaging/BundledFonts.h"

#include <QDir>
#include <QFontDatabase>

// The font resources live in this static library: referencing their initialiser here
// keeps the linker from dropping them.
static void initFontResources() { Q_INIT_RESOURCE(Fonts); }

namespace tovi::BundledFonts {

QString folder() {
  static const bool initialised = (initFontResources(), true);
  Q_UNUSED(initialised);
  return QStringLiteral(":/Fonts");
}

QStringList registerFolder(const QString& directory) {
  QStringList families;
  const QDir dir(directory);
  const QStringList files =
      dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")}, QDir::Files, QDir::Name);
  for (const QString& file : files) {
    const int id = QFontDatabase::addApplicationFont(dir.filePath(file));
    if (id < 0) continue;
    for (const QString& family : QFontDatabase::applicationFontFamilies(id)) {
      if (!families.contains(family)) families.append(family);
    }
  }
  return families;
}

QStringList registerAll() { return registerFolder(folder()); }

}  // namespace tovi::BundledFonts
