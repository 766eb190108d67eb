/*
 * Turns a SQLiteError into log text, prefixed by the stage that failed and, for prepare alone, the
 * statement.
 */
#include "ToviKit/History/SQLiteError.h"

namespace tovi {

QString SQLiteError::description() const {
  switch (kind) {
    case Kind::open:
      return QStringLiteral("open: ") + message;
    case Kind::prepare:
      return QStringLiteral("prepare ") + sql + QStringLiteral(": ") + message;
    case Kind::step:
      break;
  }
  return QStringLiteral("step: ") + message;
}

}  // namespace tovi
