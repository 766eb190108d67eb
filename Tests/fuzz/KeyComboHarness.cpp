/*
 * Decodes a shortcut from arbitrary JSON and checks that an accepted one has a display name and
 * survives a round trip.
 */
#include "Harnesses.h"

#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QJsonDocument>

namespace tovi::fuzz {

void keyCombo(QByteArrayView bytes) {
  // Malformed JSON yields an empty object, so the decoder still runs.
  const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray());
  const Result<KeyCombo, KeyCombo::DecodeError> decoded = KeyCombo::fromJson(document.object());
  if (!decoded) return;
  const KeyCombo* combo = &decoded.value();
  require(!combo->displayString().isEmpty(), "a combination has a name");
  const Result<KeyCombo, KeyCombo::DecodeError> again = KeyCombo::fromJson(combo->toJson());
  require(again && again.value() == *combo, "a combination read back is the same combination");
}

}  // namespace tovi::fuzz
