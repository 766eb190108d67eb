#pragma once

#include <QString>
#include <QStringList>

namespace tovi::test {

// The kinds of the history's rows in `database`, read with SQLite's own library rather than
// the store under test; none when there is no database.
QStringList historyKinds(const QString& database);

}  // namespace tovi::test
