#include "Tovi/Common/Updater.h"

#include <utility>

namespace tovi {

Updater::Updater(QVariantMap info, Factory factory) : info_(std::move(info)), factory_(std::move(factory)) {}

void Updater::start() {
  // A value that is missing or no string counts as empty.
  const auto configured = [this](const char* key) {
    const QVariant value = info_.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString && !value.toString().isEmpty();
  };
  if (!configured("SUPublicEDKey") || !configured("SUFeedURL") || !factory_) return;
  controller_ = factory_();
}

}  // namespace tovi
