#include "Harnesses.h"

#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QJsonDocument>

namespace tovi::fuzz {

void keyCombo(QByteArrayView bytes) {
  const QJsonDocument document = QJsonDocument::fromJson(bytes.toByteArray());
  const std::variant<KeyCombo, KeyCombo::DecodeError> decoded = KeyCombo::fromJson(document.object());
  const KeyCombo* combo = std::get_if<KeyCombo>(&decoded);
  if (!combo) return;
  require(!combo->displayString().isEmpty(), "a combination has a name");
  const std::variant<KeyCombo, KeyCombo::DecodeError> again = KeyCombo::fromJson(combo->toJson());
  require(std::holds_alternative<KeyCombo>(again) && std::get<KeyCombo>(again) == *combo,
          "a combination read back is the same combination");
}

}  // namespace tovi::fuzz
