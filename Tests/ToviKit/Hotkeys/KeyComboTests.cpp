/*
 * Pins down key combinations and the hotkey actions that use them: labels, validity, JSON form,
 * hashing, and the default and standard combo of each action. Most tests walk a table of rows and
 * name the row in the failure message. The numbers are written out by hand instead of being
 * computed from the code under test, because key codes and modifier bits go into the JSON form and
 * a changed number would give saved combos another meaning. The decode helper feeds JSON text to
 * fromJson, while jsonBytes shows what toJson writes.
 */
#include "ToviKit/Hotkeys/HotkeyAction.h"
#include "ToviKit/Hotkeys/KeyCombo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <gtest/gtest.h>

#include <set>

using tovi::HotkeyAction;
using tovi::KeyCombo;

namespace tovi {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KeyCombo. Hex mode sticks to a stream, hence the switch back to decimal for whatever is printed
// next.
void PrintTo(const KeyCombo& combo, std::ostream* os) {
  *os << "KeyCombo(" << combo.keyCode << ", 0x" << std::hex << combo.modifiers << std::dec << ')';
}
}  // namespace tovi

namespace {

// QJsonObject keeps its keys sorted, so keyCode comes before modifiers and the bytes can be
// compared directly.
QByteArray jsonBytes(const KeyCombo& combo) {
  return QJsonDocument(combo.toJson()).toJson(QJsonDocument::Compact);
}

// Wraps the text in an array and takes its first element, so that bare values such as null or
// "area" can be tried as well as objects. A typo in the test's JSON shows up as a parse failure
// rather than as a decoding error.
tovi::Result<KeyCombo, KeyCombo::DecodeError> decode(const char* json) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + json + "]", &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json;
  return KeyCombo::fromJson(document.array().at(0));
}

}  // namespace

TEST(KeyCombo, PresetsDisplayAndStore) {
  struct Row {
    KeyCombo combo;
    uint32_t keyCode;
    uint32_t modifiers;
    const char* label;
  };
  // The modifiers are sums of bits: 2816 is 0x100 + 0x200 + 0x800, 768 is 0x100 + 0x200, and 4864
  // adds 0x1000 to 768. In the labels command appears as Ctrl, option as Alt and control as Super.
  const Row rows[] = {
      {KeyCombo::area, 21, 2816, "Ctrl+Alt+Shift+4"},
      {KeyCombo::screen, 20, 2816, "Ctrl+Alt+Shift+3"},
      {KeyCombo::allInOne, 23, 2816, "Ctrl+Alt+Shift+5"},
      {KeyCombo::window, 22, 2816, "Ctrl+Alt+Shift+6"},
      {KeyCombo::repeatArea, 37, 2816, "Ctrl+Alt+Shift+L"},
      {KeyCombo::text, 17, 2816, "Ctrl+Alt+Shift+T"},
      {KeyCombo::scrolling, 1, 2816, "Ctrl+Alt+Shift+S"},
      {KeyCombo::record, 15, 2816, "Ctrl+Alt+Shift+R"},
      {KeyCombo::recordGIF, 5, 2816, "Ctrl+Alt+Shift+G"},
      {KeyCombo::history, 4, 2816, "Ctrl+Alt+Shift+H"},
      {KeyCombo::systemScreen, 20, 768, "Ctrl+Shift+3"},
      {KeyCombo::systemScreenCopy, 20, 4864, "Ctrl+Shift+Super+3"},
      {KeyCombo::systemArea, 21, 768, "Ctrl+Shift+4"},
      {KeyCombo::systemAreaCopy, 21, 4864, "Ctrl+Shift+Super+4"},
      {KeyCombo::systemPanel, 23, 768, "Ctrl+Shift+5"},
      {KeyCombo::systemWindow, 22, 768, "Ctrl+Shift+6"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(row.combo, (KeyCombo{row.keyCode, row.modifiers}));
    EXPECT_EQ(row.combo.displayString(), QString::fromUtf8(row.label));
    EXPECT_TRUE(row.combo.isValid());
    EXPECT_EQ(jsonBytes(row.combo),
              QStringLiteral(R"({"keyCode":%1,"modifiers":%2})").arg(row.keyCode).arg(row.modifiers).toUtf8());
    EXPECT_EQ(KeyCombo::fromJson(row.combo.toJson()).value(), row.combo);
  }
  EXPECT_EQ(KeyCombo::command, 0x100u);
  EXPECT_EQ(KeyCombo::shift, 0x200u);
  EXPECT_EQ(KeyCombo::option, 0x800u);
  EXPECT_EQ(KeyCombo::control, 0x1000u);
}

TEST(KeyCombo, ValidityNeedsCommandOptionOrControlUnlessFunctionKey) {
  // The four modifiers make up 0x1B00, so this is 0xFFFFE4FF.
  const uint32_t foreignBits = ~(KeyCombo::command | KeyCombo::shift | KeyCombo::option | KeyCombo::control);
  struct Row {
    KeyCombo combo;
    bool valid;
  };
  // Shift alone does not make key 21 valid, while a function key needs no modifier. Key 200 has no
  // name, yet command makes it valid: validity does not depend on a known name.
  const Row rows[] = {
      {{21, KeyCombo::shift}, false},  {{21, 0}, false},
      {{21, KeyCombo::command}, true}, {{21, KeyCombo::option}, true},
      {{21, KeyCombo::control}, true}, {{96, 0}, true},  // F5
      {{122, KeyCombo::shift}, true},  {{90, 0}, true},  // F1, F20
      {{49, 0}, false},                {{200, KeyCombo::command}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.combo.displayString().toStdString());
    EXPECT_EQ(row.combo.isValid(), row.valid);
    // Bits outside the four modifiers change neither validity nor the label.
    const KeyCombo noisy{row.combo.keyCode, row.combo.modifiers | foreignBits};
    EXPECT_EQ(noisy.isValid(), row.valid);
    EXPECT_EQ(noisy.displayString(), row.combo.displayString());
  }
}

TEST(KeyCombo, DisplayStringWritesCtrlAltShiftSuperThenTheKey) {
  const uint32_t all = KeyCombo::command | KeyCombo::shift | KeyCombo::option | KeyCombo::control;
  EXPECT_EQ((KeyCombo{0, all}).displayString(), QStringLiteral("Ctrl+Alt+Shift+Super+A"));
  EXPECT_EQ((KeyCombo{49, KeyCombo::command}).displayString(), QStringLiteral("Ctrl+Space"));
  // A key without a name shows as # and its code.
  EXPECT_EQ((KeyCombo{200, KeyCombo::control | KeyCombo::command}).displayString(), QStringLiteral("Ctrl+Super+#200"));
  EXPECT_EQ((KeyCombo{122, 0}).displayString(), QStringLiteral("F1"));
  EXPECT_EQ((KeyCombo{10, KeyCombo::shift}).displayString(), QStringLiteral("Shift+#10"));
  EXPECT_EQ((KeyCombo{116, KeyCombo::option}).displayString(), QStringLiteral("Alt+Page Up"));
  // 0x1 and 0x80000000 belong to none of the four modifiers and add no name.
  EXPECT_EQ(KeyCombo::modifierNames(all | 0x1 | 0x80000000), (QStringList{"Ctrl", "Alt", "Shift", "Super"}));
  EXPECT_EQ(KeyCombo::modifierNames(0), QStringList());
}

TEST(KeyCombo, KeyNameTable) {
  std::map<uint32_t, QString> expected;
  const auto add = [&](std::initializer_list<std::pair<const char*, uint32_t>> names) {
    for (const auto& [label, code] : names) expected[code] = QString::fromUtf8(label);
  };
  add({{"A", 0},  {"S", 1},  {"D", 2},  {"F", 3},  {"H", 4},  {"G", 5},  {"Z", 6},  {"X", 7},
       {"C", 8},  {"V", 9},  {"B", 11}, {"Q", 12}, {"W", 13}, {"E", 14}, {"R", 15}, {"Y", 16},
       {"T", 17}, {"O", 31}, {"U", 32}, {"I", 34}, {"P", 35}, {"L", 37}, {"J", 38}, {"K", 40},
       {"N", 45}, {"M", 46}});
  add({{"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"9", 25}, {"7", 26},
       {"8", 28}, {"0", 29}});
  add({{"=", 24}, {"-", 27}, {"]", 30}, {"[", 33}, {"'", 39}, {";", 41}, {"\\", 42}, {",", 43},
       {"/", 44}, {".", 47}, {"`", 50}});
  add({{"Return", 36}, {"Tab", 48}, {"Space", 49}, {"Backspace", 51}, {"Esc", 53}, {"Delete", 117},
       {"Home", 115}, {"End", 119}, {"Page Up", 116}, {"Page Down", 121}, {"←", 123}, {"→", 124}, {"↓", 125},
       {"↑", 126}});
  add({{"F1", 122}, {"F2", 120}, {"F3", 99}, {"F4", 118}, {"F5", 96}, {"F6", 97}, {"F7", 98},
       {"F8", 100}, {"F9", 101}, {"F10", 109}, {"F11", 103}, {"F12", 111}, {"F13", 105},
       {"F14", 107}, {"F15", 113}, {"F16", 106}, {"F17", 64}, {"F18", 79}, {"F19", 80}, {"F20", 90}});
  // Assigning by code lets a repeated code overwrite its earlier label, which would leave fewer
  // than the 26 letters + 10 digits + 11 punctuation keys + 14 named keys + 20 function keys = 81.
  ASSERT_EQ(expected.size(), 81u);
  for (uint32_t code = 0; code < 300; ++code) {
    const auto found = expected.find(code);
    EXPECT_EQ(KeyCombo::keyName(code),
              found != expected.end() ? found->second : QStringLiteral("#%1").arg(code));
  }
  // The largest code: printed as a signed number it would read #-1.
  EXPECT_EQ(KeyCombo::keyName(4294967295u), QStringLiteral("#4294967295"));
  // Exactly the function keys are valid without a modifier.
  for (uint32_t code = 0; code < 300; ++code) {
    const QString name = KeyCombo::keyName(code);
    // The length test keeps out the letter F, code 3, whose name is one character long.
    EXPECT_EQ((KeyCombo{code, 0}).isValid(), name.size() > 1 && name.startsWith(u'F')) << code;
  }
}

TEST(KeyCombo, JsonDecodingErrors) {
  using Error = KeyCombo::DecodeError;
  EXPECT_EQ(decode(R"({"keyCode":4,"modifiers":2816})").value(), KeyCombo::history);
  EXPECT_EQ(decode(R"({"modifiers":2816,"keyCode":4,"extra":"x"})").value(), KeyCombo::history);
  EXPECT_EQ(decode(R"({"keyCode":4294967295,"modifiers":0})").value(), (KeyCombo{4294967295u, 0}));
  // A number written with a decimal point passes if it is whole, and minus zero counts as 0.
  EXPECT_EQ(decode(R"({"keyCode":4.0,"modifiers":-0})").value(), (KeyCombo{4, 0}));
  struct Row {
    const char* json;
    Error error;
  };
  // A null modifiers value counts as present but no number, not as a missing key. Numbers must be
  // whole and fit 32 unsigned bits: 4294967296 is one too many, and 4.5 is refused rather than
  // rounded. Text and booleans are not converted.
  const Row rows[] = {
      {R"({"keyCode":4})", Error::missingKey},
      {R"({"modifiers":2816})", Error::missingKey},
      {R"({})", Error::missingKey},
      {R"({"keyCode":-1,"modifiers":2816})", Error::outOfRange},
      {R"({"keyCode":4,"modifiers":4294967296})", Error::outOfRange},
      {R"({"keyCode":4,"modifiers":1e300})", Error::outOfRange},
      {R"({"keyCode":4.5,"modifiers":2816})", Error::outOfRange},
      {R"({"keyCode":"4","modifiers":2816})", Error::notANumber},
      {R"({"keyCode":4,"modifiers":null})", Error::notANumber},
      {R"({"keyCode":true,"modifiers":2816})", Error::notANumber},
      {R"({"keyCode":[4],"modifiers":2816})", Error::notANumber},
      {R"([4,2816])", Error::notAnObject},
      {R"(null)", Error::notAnObject},
      {R"("area")", Error::notAnObject},
  };
  for (const Row& row : rows) {
    const auto result = decode(row.json);
    // Stops here on success, since such a result has no error to read.
    ASSERT_FALSE(result.hasValue()) << row.json;
    EXPECT_EQ(result.error(), row.error) << row.json;
  }
}

TEST(KeyCombo, HashFollowsEquality) {
  // 0xB00 is 2816, so the last element equals area: four elements, two distinct combos.
  const QSet<KeyCombo> set{KeyCombo::area, KeyCombo::area, KeyCombo::systemArea, KeyCombo{21, 0xB00}};
  EXPECT_EQ(set.size(), 2);
  EXPECT_EQ(qHash(KeyCombo::area), qHash(KeyCombo{21, 0xB00}));
  // keyCode and modifiers are not interchangeable.
  EXPECT_NE(qHash(KeyCombo{1, 2}), qHash(KeyCombo{2, 1}));
}

TEST(HotkeyAction, TitlesAndSchemes) {
  struct Row {
    HotkeyAction action;
    const char* raw;
    const char* title;
    // Empty for the two clipboard actions: they have a standard combo but start without a default
    // one.
    std::optional<KeyCombo> defaultCombo;
    KeyCombo standardCombo;
  };
  const Row rows[] = {
      {HotkeyAction::captureArea, "captureArea", "Capture Area", KeyCombo::area, KeyCombo::systemArea},
      {HotkeyAction::captureScreen, "captureScreen", "Capture Screen", KeyCombo::screen, KeyCombo::systemScreen},
      {HotkeyAction::captureWindow, "captureWindow", "Capture Window", KeyCombo::window, KeyCombo::systemWindow},
      {HotkeyAction::allInOne, "allInOne", "All-in-One", KeyCombo::allInOne, KeyCombo::systemPanel},
      {HotkeyAction::repeatArea, "repeatArea", "Capture Previous Area", KeyCombo{37, 0xB00}, KeyCombo{37, 0xB00}},
      {HotkeyAction::captureText, "captureText", "Capture Text", KeyCombo{17, 0xB00}, KeyCombo{17, 0xB00}},
      {HotkeyAction::scrolling, "scrolling", "Scrolling Capture", KeyCombo{1, 0xB00}, KeyCombo{1, 0xB00}},
      {HotkeyAction::recordVideo, "recordVideo", "Record Screen", KeyCombo{15, 0xB00}, KeyCombo{15, 0xB00}},
      {HotkeyAction::recordGIF, "recordGIF", "Record GIF", KeyCombo{5, 0xB00}, KeyCombo{5, 0xB00}},
      {HotkeyAction::openHistory, "openHistory", "Open History", KeyCombo{4, 0xB00}, KeyCombo{4, 0xB00}},
      {HotkeyAction::captureScreenToClipboard, "captureScreenToClipboard", "Capture Screen to Clipboard",
       std::nullopt, KeyCombo::systemScreenCopy},
      {HotkeyAction::captureAreaToClipboard, "captureAreaToClipboard", "Capture Area to Clipboard",
       std::nullopt, KeyCombo::systemAreaCopy},
  };
  const std::vector<HotkeyAction> all = tovi::allCases<HotkeyAction>();
  // Guards the indexing of rows below, and fails when an action is added without a row here.
  ASSERT_EQ(all.size(), std::size(rows));
  for (size_t i = 0; i < all.size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.raw);
    // The order of allCases is part of the check.
    EXPECT_EQ(all[i], row.action);
    EXPECT_EQ(tovi::rawValue(row.action), QString::fromLatin1(row.raw));
    EXPECT_EQ(tovi::fromRawValue<HotkeyAction>(QString::fromLatin1(row.raw)), row.action);
    EXPECT_EQ(tovi::title(row.action), QString::fromUtf8(row.title));
    EXPECT_EQ(tovi::defaultCombo(row.action), row.defaultCombo);
    EXPECT_EQ(tovi::standardCombo(row.action), row.standardCombo);
  }
}

TEST(HotkeyAction, RawValuesAreExact) {
  // Other case, a trailing space, the empty string and near names must miss: the lookup neither
  // trims nor folds case.
  for (const char* raw : {"CaptureArea", "capturearea", "captureArea ", "", "area", "capture_area"}) {
    EXPECT_EQ(tovi::fromRawValue<HotkeyAction>(QString::fromLatin1(raw)), std::nullopt) << raw;
  }
}
