#pragma once

#include "Platform/DefaultsStore.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// Settings in a folder of their own, so that a benchmark leaves the user's alone.
inline std::shared_ptr<tovi::DefaultsStore> scratchSuite(const QTemporaryDir& folder) {
  qputenv(tovi::DefaultsStore::directoryVariable, folder.path().toLocal8Bit());
  return tovi::DefaultsStore::suite(QStringLiteral("org.pictavo.Pictavo.bench"));
}

}  // namespace bench
