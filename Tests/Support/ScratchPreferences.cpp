/*
 * Gives tests preferences over either the standard store, built once for the process, or a
 * uniquely named suite that lives as long as its object.
 */
#include "Support/ScratchPreferences.h"

#include "Platform/DefaultsStore.h"
#include "Tovi/Application.h"
#include "Tovi/Common/Preferences.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace tovi::test {

Preferences& standardPreferences() {
  static Preferences* const preferences = [] {
    // Never deleted, so the reference stays good even while other statics are destroyed at exit.
    auto* made = new Preferences(DefaultsStore::standard());
    Application::followSettings(*made);
    return made;
  }();
  return *preferences;
}

ScratchPreferences::ScratchPreferences()
    : store_(DefaultsStore::suite(QStringLiteral("org.pictavo.Pictavo.test-") +
                                  QUuid::createUuid().toString(QUuid::WithoutBraces))) {
  if (!store_->removeDomain()) ADD_FAILURE() << "cannot empty " << store_->filePath().toStdString();
  prefs_ = std::make_unique<Preferences>(store_);
}

ScratchPreferences::~ScratchPreferences() {
  // The preferences' destructor runs before the domain is removed, not after.
  prefs_.reset();
  store_->removeDomain();
}

}  // namespace tovi::test
