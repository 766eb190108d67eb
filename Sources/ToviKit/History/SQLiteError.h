#pragma once

#include "ToviKit/Model/Result.h"

#include <QString>

namespace tovi {

// A failure of the history database, with SQLite's own message; its description is
// meant for the log.
struct SQLiteError {
  enum class Kind {
    // The file could not be opened or created.
    open,
    // The statement in `sql` could not be compiled.
    prepare,
    // Running a statement failed.
    step,
  };

  Kind kind = Kind::step;
  // The statement's text, for `prepare` only.
  QString sql;
  QString message;
  // The file is no database, or its contents are damaged: it will not read again.
  bool damaged = false;

  // "open: <message>", "prepare <sql>: <message>" or "step: <message>".
  QString description() const;

  friend bool operator==(const SQLiteError&, const SQLiteError&) = default;
};

template <typename T>
using SQLiteResult = Result<T, SQLiteError>;

}  // namespace tovi
