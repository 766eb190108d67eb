#pragma once

#include "ToviKit/Model/Size.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>
#include <vector>

namespace tovi {

// Turns the user's file-name template and the facts of one capture into a file name,
// and finds a free name in a folder.
struct FileNamer {
  // The facts of one capture that a template can name.
  struct Context {
    QDateTime date;
    std::optional<QString> appName;
    std::optional<Size> pixelSize;
    // "Recording" for videos, empty for stills.
    QString kindName;
    QString productName;
    std::optional<qint64> counter;
    std::optional<QString> smartTitle;

    friend bool operator==(const Context&, const Context&) = default;
  };

  struct Token {
    QString token;
    QString title;
  };

  // The user's template ("template" is a keyword here).
  QString templateText;

  friend bool operator==(const FileNamer&, const FileNamer&) = default;

  static QString defaultTemplate();
  // The tokens with their (localized) button titles, in the order the settings show them.
  static std::vector<Token> tokens();

  // The file name without scale suffix and extension.
  QString baseName(const Context& context, const QTimeZone& timeZone) const;
  // This namer with "{smart}" put into the template when `on`.
  FileNamer withSmartNames(bool on) const;

  // "@2x", "@3x"... for scales that round to 2 or more; empty otherwise.
  static QString scaleSuffix(double scale);
  // The first path in `folder` named baseName[ N]suffix.extension that nothing
  // (file, folder or link) occupies yet.
  static QString uniqueURL(const QString& folder, const QString& baseName, const QString& suffix,
                           const QString& fileExtension);
  // The cleaning step of baseName: no separators or line breaks, single spaces, no
  // leading dots, at most 200 graphemes and 200 UTF-8 bytes.
  static QString sanitize(const QString& text);

  // The byte cap of sanitize: with " NNNN", "@3x" and ".heic" a name stays far
  // below the 255-byte limit of a file-name component.
  static constexpr int maxNameBytes = 200;
  static constexpr int maxNameCharacters = 200;
};

}  // namespace tovi
