#include "Harnesses.h"
#include "SettingsScratch.h"

namespace tovi::fuzz {

void defaultsStore(QByteArrayView bytes) {
  const std::shared_ptr<DefaultsStore> store = SettingsScratch::suite(bytes);
  SettingsScratch::readAll(store);
  // Whatever the file held (it is set aside when it is no dictionary), the suite goes on
  // taking changes.
  const QString key = QStringLiteral("fuzz.written");
  require(store->set(key, true), "a suite opened over any file takes a write");
  require(store->get<bool>(key) == true, "a suite reads back what it took");
}

}  // namespace tovi::fuzz
