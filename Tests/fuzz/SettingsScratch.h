#pragma once

#include "Platform/DefaultsStore.h"

#include <QByteArrayView>

#include <memory>

// A settings suite of the harnesses' own, in a private folder the store is pointed at.
namespace tovi::fuzz::SettingsScratch {

// The suite opened afresh over a file holding exactly `fileBytes` (written without a
// sync: the fuzzers write thousands a second); anything set aside before is gone.
std::shared_ptr<DefaultsStore> suite(QByteArrayView fileBytes);

// Every setting read the way the program reads it: the preferences built over the store,
// the last area, and the shortcut in force for every command.
void readAll(const std::shared_ptr<DefaultsStore>& store);

}  // namespace tovi::fuzz::SettingsScratch
