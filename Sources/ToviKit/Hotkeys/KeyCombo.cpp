/*
 * Checks, names and stores key combinations. Display text is built from modifierNames and keyName,
 * which work from fixed tables; the JSON form is written by toJson and read back by fromJson under
 * the same two keys. Decoding does not ask isValid: fromJson also accepts a combination that
 * isValid refuses, so a caller that needs a usable shortcut has to ask.
 */
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

namespace tovi {

namespace {

// The named keys, by key code; labels are UTF-8.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 81> keyNames{{
    {0, "A"},      {1, "S"},     {2, "D"},          {3, "F"},           {4, "H"},         {5, "G"},
    {6, "Z"},      {7, "X"},     {8, "C"},          {9, "V"},           {11, "B"},        {12, "Q"},
    {13, "W"},     {14, "E"},    {15, "R"},         {16, "Y"},          {17, "T"},        {18, "1"},
    {19, "2"},     {20, "3"},    {21, "4"},         {22, "6"},          {23, "5"},        {24, "="},
    {25, "9"},     {26, "7"},    {27, "-"},         {28, "8"},          {29, "0"},        {30, "]"},
    {31, "O"},     {32, "U"},    {33, "["},         {34, "I"},          {35, "P"},        {36, "Return"},
    {37, "L"},     {38, "J"},    {39, "'"},         {40, "K"},          {41, ";"},        {42, "\\"},
    {43, ","},     {44, "/"},    {45, "N"},         {46, "M"},          {47, "."},        {48, "Tab"},
    {49, "Space"}, {50, "`"},    {51, "Backspace"}, {53, "Esc"},        {64, "F17"},      {79, "F18"},
    {80, "F19"},   {90, "F20"},  {96, "F5"},        {97, "F6"},         {98, "F7"},       {99, "F3"},
    {100, "F8"},   {101, "F9"},  {103, "F11"},      {105, "F13"},       {106, "F16"},     {107, "F14"},
    {109, "F10"},  {111, "F12"}, {113, "F15"},      {115, "Home"},      {116, "Page Up"}, {117, "Delete"},
    {118, "F4"},   {119, "End"}, {120, "F2"},       {121, "Page Down"}, {122, "F1"},      {123, "←"},
    {124, "→"},    {125, "↓"},   {126, "↑"},
}};

// F1 to F20.
constexpr std::array<std::uint32_t, 20> functionKeys{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                     103, 111, 105, 107, 113, 106, 64, 79,  80,  90};

// Both directions of the JSON form use these names; changing one makes combinations already stored
// fail with missingKey.
const auto keyCodeKey = QLatin1String("keyCode");
const auto modifiersKey = QLatin1String("modifiers");

}  // namespace

bool KeyCombo::isValid() const {
  // {21, 0x200}, Shift+4, fails both tests; {122, 0}, plain F1, passes by the second.
  return (modifiers & (command | option | control)) != 0 ||
         std::find(functionKeys.begin(), functionKeys.end(), keyCode) != functionKeys.end();
}

QString KeyCombo::displayString() const {
  // {21, 0xB00} holds 0x800, 0x200 and 0x100, so the list becomes Ctrl, Alt, Shift, 4 and joins to
  // "Ctrl+Alt+Shift+4"; without modifiers the key's name stands alone.
  return (modifierNames(modifiers) << keyName(keyCode)).join(QLatin1Char('+'));
}

QStringList KeyCombo::modifierNames(std::uint32_t modifiers) {
  QStringList names;
  // The order of this list, not of the mask's bits, sets the order of the names.
  for (const auto& [mask, name] : {std::pair{command, "Ctrl"}, std::pair{option, "Alt"},
                                   std::pair{shift, "Shift"}, std::pair{control, "Super"}}) {
    if (modifiers & mask) names << QLatin1String(name);
  }
  return names;
}

QString KeyCombo::keyName(std::uint32_t code) {
  const auto* entry =
      std::find_if(keyNames.begin(), keyNames.end(), [code](const auto& e) { return e.first == code; });
  // Code 10 is not in the table and gives "#10".
  if (entry == keyNames.end()) return QLatin1Char('#') + QString::number(code);
  return QString::fromUtf8(entry->second.data(), qsizetype(entry->second.size()));
}

QJsonObject KeyCombo::toJson() const {
  // Widened to qint64 because an int would turn values above 2147483647 negative, which fromJson
  // refuses as outOfRange.
  return {{keyCodeKey, qint64(keyCode)}, {modifiersKey, qint64(modifiers)}};
}

Result<KeyCombo, KeyCombo::DecodeError> KeyCombo::fromJson(const QJsonValue& json) {
  if (!json.isObject()) return DecodeError::notAnObject;
  const QJsonObject object = json.toObject();
  std::array<std::uint32_t, 2> fields{};
  const std::array keys{keyCodeKey, modifiersKey};
  for (size_t i = 0; i < keys.size(); ++i) {
    const auto value = object.constFind(keys[i]);
    if (value == object.constEnd()) return DecodeError::missingKey;
    if (!value->isDouble()) return DecodeError::notANumber;
    // Whole numbers only: 4.5 is no key code, and a double holds every UInt32 exactly.
    const double number = value->toDouble();
    // The range is checked before the cast, as converting a double that does not fit into 32 bits
    // is undefined.
    if (number != std::trunc(number) || number < 0 || number > 4294967295.0) {
      return DecodeError::outOfRange;
    }
    fields[i] = std::uint32_t(number);
  }
  return KeyCombo{fields[0], fields[1]};
}

}  // namespace tovi
