#include "Tovi/AppDelegate.h"

#include "Tovi/AppServices.h"

#include <QPointer>

namespace tovi {

namespace {

// Weak: the shared reference never keeps the delegate alive.
QPointer<AppDelegate>& sharedSlot() {
  static QPointer<AppDelegate> slot;
  return slot;
}

}  // namespace

AppDelegate::AppDelegate(AppServices& services, QObject* parent) : QObject(parent), services_(services) {}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::shared() { return sharedSlot(); }

void AppDelegate::becomeShared() { sharedSlot() = this; }

void AppDelegate::registerHotkeys() { services_.registerHotkeys(); }

}  // namespace tovi
