#pragma once

#include <QString>
#include <QStringList>

// The font files that ship inside the application (the handwriting face and its
// licence), compiled into its resources, and their registration for this process.
namespace tovi::BundledFonts {

// The resource folder that holds the bundled font files.
QString folder();

// Registers every font file (.ttf, .otf) in `directory` for this process only and
// returns the families that were added. A missing folder or an unreadable file adds
// nothing and reports nothing.
QStringList registerFolder(const QString& directory);

// Registers the bundled fonts (registerFolder(folder())).
QStringList registerAll();

}  // namespace tovi::BundledFonts
