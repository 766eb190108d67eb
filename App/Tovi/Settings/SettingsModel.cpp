/*
 * Stores the new tab before announcing it, so listeners reading tab() already see it.
 */
#include "Tovi/Settings/SettingsModel.h"

namespace tovi {

void SettingsModel::setTab(SettingsTab tab) {
  if (tab_ == tab) return;
  tab_ = tab;
  emit tabChanged(tab);
}

}  // namespace tovi
