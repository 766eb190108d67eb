// libphonenumber's part of finding phone numbers.
#include "ToviKit/Text/PhoneNumberModule.h"

#include <phonenumbers/phonenumbermatch.h>
#include <phonenumbers/phonenumbermatcher.h>
#include <phonenumbers/phonenumberutil.h>

#include <limits>
#include <string>

namespace tovi {

namespace {

using SensitiveDetector::Range;

// The text as UTF-8 (lone surrogates become U+FFFD) with, for every byte offset, the UTF-16
// offset it starts, or -1 inside a multi-byte sequence. The matcher reports byte offsets.
struct Utf8Text {
  std::string bytes;
  std::vector<qsizetype> utf16At;

  explicit Utf8Text(const QString& text) {
    bytes.reserve(size_t(text.size()));
    utf16At.reserve(size_t(text.size()) + 1);
    for (qsizetype i = 0; i < text.size();) {
      const qsizetype start = i;
      char32_t c = text[i++].unicode();
      if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate()) {
        c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
      } else if (QChar::isSurrogate(c)) {
        c = QChar::ReplacementCharacter;
      }
      append(c);
      utf16At.push_back(start);
      utf16At.resize(bytes.size(), -1);
    }
    utf16At.push_back(text.size());
  }

  void append(char32_t c) {
    if (c < 0x80) {
      bytes += char(c);
    } else if (c < 0x800) {
      bytes += char(0xC0 | (c >> 6));
      bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      bytes += char(0xE0 | (c >> 12));
      bytes += char(0x80 | ((c >> 6) & 0x3F));
      bytes += char(0x80 | (c & 0x3F));
    } else {
      bytes += char(0xF0 | (c >> 18));
      bytes += char(0x80 | ((c >> 12) & 0x3F));
      bytes += char(0x80 | ((c >> 6) & 0x3F));
      bytes += char(0x80 | (c & 0x3F));
    }
  }

  // The UTF-16 offset of a byte offset, or -1 when it is out of range or mid-character.
  qsizetype utf16Offset(int byte) const {
    return byte >= 0 && size_t(byte) < utf16At.size() ? utf16At[size_t(byte)] : -1;
  }
};

std::vector<Range> phoneNumbers(const QString& region, const QString& text) {
  using i18n::phonenumbers::PhoneNumberMatch;
  using i18n::phonenumbers::PhoneNumberMatcher;
  using i18n::phonenumbers::PhoneNumberUtil;

  const Utf8Text utf8(text);
  PhoneNumberMatcher matcher(*PhoneNumberUtil::GetInstance(), utf8.bytes, region.toStdString(),
                             PhoneNumberMatcher::VALID, std::numeric_limits<int>::max());
  std::vector<Range> ranges;
  PhoneNumberMatch match;
  while (matcher.HasNext() && matcher.Next(&match)) {
    const qsizetype start = utf8.utf16Offset(match.start());
    const qsizetype end = utf8.utf16Offset(match.start() + match.length());
    if (start >= 0 && end > start) ranges.push_back({start, end});
  }
  return ranges;
}

}  // namespace

}  // namespace tovi

extern "C" __attribute__((visibility("default")))
const tovi::PhoneNumberModule pictavoModule{&tovi::phoneNumbers};
