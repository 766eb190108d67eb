/*
 * Passes a text and the stored region code to the function that the "phonenumbers" module supplies
 * through LazyModule, so no libphonenumber header is needed here.
 */
#include "ToviKit/Text/PhoneNumberFinder.h"

#include "ToviKit/Modules/LazyModule.h"
#include "ToviKit/Text/PhoneNumberModule.h"

#include <QLocale>

namespace tovi {

// Upper-cased because the module's find expects it: "de" is kept as "DE".
PhoneNumberFinder::PhoneNumberFinder(const QString& region) : m_region(region.toUpper()) {}

QString PhoneNumberFinder::systemRegion() {
  const QLocale locale = QLocale::system();
  const QString code =
      locale.territory() == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(locale.territory());
  return code.isEmpty() ? QStringLiteral("US") : code;
}

std::vector<SensitiveDetector::Range> PhoneNumberFinder::find(const QString& text) const {
  return LazyModule::api<PhoneNumberModule>("phonenumbers").find(m_region, text);
}

}  // namespace tovi
