#include "ToviKit/Text/SensitiveDetector.h"

#include "ToviKit/Text/Graphemes.h"
#include "ToviKit/Text/PhoneNumberFinder.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace tovi::SensitiveDetector {

namespace {

// Unicode properties on: \b, \d and (?i) then follow Unicode, which the Cyrillic keyword
// needs (with ASCII-only \b it never matches).
QRegularExpression compile(const char16_t* pattern) {
  QRegularExpression re(QString::fromUtf16(pattern), QRegularExpression::UseUnicodePropertiesOption);
  re.optimize();  // compile now, once, rather than on first use
  return re;
}

struct Patterns {
  QRegularExpression email = compile(uR"([A-Za-z0-9._%+\-]+@[A-Za-z0-9.\-]+\.[A-Za-z]{2,})");
  QRegularExpression iban = compile(uR"(\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30}\b)");
  // A whole run of digits with single spaces or hyphens between them: the card pattern's
  // candidates, never a shorter piece of a longer run.
  QRegularExpression digitRun = compile(uR"(\d(?:[ \-]?\d)*)");
  QRegularExpression ipv4 = compile(uR"((?<![\d.])(?:\d{1,3}\.){3}\d{1,3}(?![\d.]))");
  QRegularExpression internationalPhone = compile(uR"(\+\d[\d ()\-]{7,18}\d)");
  QRegularExpression dateShape = compile(uR"(^\d{4}[-./]\d{1,2}[-./]\d{1,2})");
  // Dates as they are written in the usual orders, not glued to more digits or to another
  // separated number ("1.2.3.4"): year first (2025-06-21), day or month first (21.06.2025,
  // 06/21/25), and month and year (12/25, an expiry date).
  QRegularExpression yearFirst =
      compile(uR"((?<!\d)(?<!\d[./\-])(\d{4})([./\-])(\d{1,2})\2(\d{1,2})(?!\d)(?![./\-]\d))");
  QRegularExpression yearLast =
      compile(uR"((?<!\d)(?<!\d[./\-])(\d{1,2})([./\-])(\d{1,2})\2(\d{4}|\d{2})(?!\d)(?![./\-]\d))");
  QRegularExpression monthYear = compile(uR"((?<!\d)(?<!\d[./\-])(\d{1,2})/(\d{4}|\d{2})(?!\d)(?![./\-]\d))");
  QRegularExpression secretKeyword = compile(
      uR"((?i)\b(?:password|passwd|pwd|pass|secret|token|api[_\- ]?key|apikey|access[_\- ]?key|private[_\- ]?key|client[_\- ]?secret|пароль)\b\s*[:=]\s*(\S{4,}))");
  QRegularExpression genericToken = compile(uR"([A-Za-z0-9_\-+/]{28,}={0,2})");
  // Well-known public formats of access tokens and key files.
  std::vector<QRegularExpression> tokens{
      compile(uR"(sk-(?:proj-|ant-)?[A-Za-z0-9_\-]{20,})"),
      compile(uR"((?:sk|pk|rk)_(?:live|test)_[A-Za-z0-9]{16,})"),
      compile(uR"(gh[pousr]_[A-Za-z0-9]{30,})"),
      compile(uR"(github_pat_[A-Za-z0-9_]{30,})"),
      compile(uR"(glpat-[A-Za-z0-9_\-]{20,})"),
      compile(uR"(xox[abposr]-[A-Za-z0-9\-]{10,})"),
      compile(uR"(AKIA[0-9A-Z]{16})"),
      compile(uR"(AIza[0-9A-Za-z_\-]{35})"),
      compile(uR"(ya29\.[0-9A-Za-z_\-]{20,})"),
      compile(uR"(eyJ[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,}\.[A-Za-z0-9_\-]{8,})"),
      compile(uR"(-----BEGIN [A-Z ]*PRIVATE KEY-----)"),
      compile(uR"(\b\d{8,10}:[A-Za-z0-9_\-]{35}\b)"),
  };
};

const Patterns& patterns() {
  static const Patterns compiled;
  return compiled;
}

QString textOf(const QString& text, Range range) { return text.mid(range.start, range.length()); }

// The range of capture group `group` of every match, in match order; a pattern that did not
// compile, or a match in which the group took no part, gives nothing.
std::vector<Range> ranges(const QRegularExpression& pattern, const QString& text, int group = 0) {
  std::vector<Range> found;
  if (!pattern.isValid()) return found;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    if (match.capturedStart(group) < 0) continue;
    found.push_back({match.capturedStart(group), match.capturedEnd(group)});
  }
  return found;
}

bool between(int value, int low, int high) { return value >= low && value <= high; }

// The dates in text, in any of the usual orders, checked for a real month and day.
std::vector<Range> dateRanges(const QString& text) {
  const Patterns& p = patterns();
  const auto part = [](const QRegularExpressionMatch& match, int group) {
    return match.capturedView(group).toInt();
  };
  std::vector<Range> found;
  const auto collect = [&](const QRegularExpression& pattern, auto isDate) {
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
      const QRegularExpressionMatch match = it.next();
      if (isDate(match)) found.push_back({match.capturedStart(), match.capturedEnd()});
    }
  };
  collect(p.yearFirst, [&](const QRegularExpressionMatch& m) {
    return between(part(m, 3), 1, 12) && between(part(m, 4), 1, 31);
  });
  collect(p.yearLast, [&](const QRegularExpressionMatch& m) {
    const int first = part(m, 1), second = part(m, 3);
    return (between(first, 1, 31) && between(second, 1, 12)) ||
           (between(first, 1, 12) && between(second, 1, 31));
  });
  collect(p.monthYear, [&](const QRegularExpressionMatch& m) { return between(part(m, 1), 1, 12); });
  std::sort(found.begin(), found.end(), [](Range a, Range b) { return a.start < b.start; });
  return found;
}

bool overlaps(Range a, Range b) { return a.start < b.end && b.start < a.end; }

bool overlapsAny(Range range, const std::vector<Range>& others) {
  return std::any_of(others.begin(), others.end(), [&](Range other) { return overlaps(range, other); });
}

std::vector<Range> secretRanges(const QString& text) {
  const Patterns& p = patterns();
  std::vector<Range> found;
  for (const QRegularExpression& token : p.tokens) {
    for (const Range& range : ranges(token, text)) found.push_back(range);
  }
  // Only the value after the keyword is secret, not the keyword.
  for (const Range& range : ranges(p.secretKeyword, text, 1)) found.push_back(range);
  for (const Range& range : ranges(p.genericToken, text)) {
    if (looksRandom(textOf(text, range))) found.push_back(range);
  }
  return found;
}

// Phone numbers are written with at most one slash (after the area code); more of them
// separate the parts of a reference such as a tax number (46/826/49922).
bool slashedReference(const QString& number) { return number.count(u'/') >= 2; }

std::vector<Range> phoneRanges(const QString& text, const PhoneNumberFinder& phones,
                               const std::vector<Range>& dates) {
  const Patterns& p = patterns();
  std::vector<Range> found;
  // The phone matcher is by far the slowest step; a line with fewer digits than a detector
  // hit needs cannot give one.
  const std::vector<Range> detected = digits(text).size() >= 10 ? phones.find(text) : std::vector<Range>();
  for (const Range& range : detected) {
    const QString number = textOf(text, range);
    const size_t count = digits(number).size();
    // A date with a time or another number after it reads as a phone number to the matcher.
    if (count >= 10 && count <= 15 && !p.dateShape.match(number).hasMatch() && !overlapsAny(range, dates) &&
        !slashedReference(number))
      found.push_back(range);
  }
  for (const Range& range : ranges(p.internationalPhone, text)) {
    const size_t count = digits(textOf(text, range)).size();
    if (count >= 8 && count <= 15) found.push_back(range);
  }
  return found;
}

// The card candidates: whole runs of digits, less the dates in them (an expiry date after
// the number, "4111 1111 1111 1111 12/25"), each part with the separators at its ends
// left off. A run that fails the check is no card, however its pieces would fare: inside
// a longer number (an IBAN, an order or tracking number) one piece in ten passes Luhn.
std::vector<Range> cardCandidates(const QString& text, const std::vector<Range>& dates) {
  const auto separator = [&](qsizetype i) { return text[i] == u' ' || text[i] == u'-'; };
  std::vector<Range> candidates;
  const auto add = [&](Range piece) {
    while (piece.start < piece.end && separator(piece.start)) ++piece.start;
    while (piece.end > piece.start && separator(piece.end - 1)) --piece.end;
    if (piece.length() > 0) candidates.push_back(piece);
  };
  for (const Range& run : ranges(patterns().digitRun, text)) {
    qsizetype start = run.start;
    for (const Range& date : dates) {
      if (!overlaps(run, date)) continue;
      add({start, std::max(start, date.start)});
      start = std::max(start, date.end);
    }
    add({start, run.end});
  }
  return candidates;
}

// The IBAN pattern is greedy: a trailing group that belongs to the next word ("… 0130 00
// BIC") joins the match and fails the check. So when the whole match is rejected, its
// shorter prefixes that end before a space and keep at least the 15 characters of the
// shortest IBAN are tried, longest first; the first that passes is taken. Unlike the card
// check, the mod-97 check lets through only one wrong prefix in 97.
std::optional<Range> longestValidIBAN(const QString& text, Range match) {
  if (isValidIBAN(textOf(text, match))) return match;
  std::vector<qsizetype> cuts;
  qsizetype units = 0;
  for (qsizetype i = match.start; i < match.end; ++i) {
    if (text[i] != u' ') {
      ++units;
    } else if (units >= 15) {
      cuts.push_back(i);
    }
  }
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    const Range shorter{match.start, *cut};
    if (isValidIBAN(textOf(text, shorter))) return shorter;
  }
  return std::nullopt;
}

bool covers(Range outer, Range inner) {
  return outer.start <= inner.start && inner.start < outer.end && inner.end <= outer.end;
}

// Adds a range of a kind unless an accepted match covers it (the kind offered first wins);
// accepted matches inside it give way to it. Ranges that merely overlap are both kept.
void offer(std::vector<Match>& accepted, const QString& text, Kind kind, Range range) {
  for (const Match& match : accepted) {
    if (covers(match.range, range)) return;
  }
  std::erase_if(accepted, [&](const Match& match) { return covers(range, match.range); });
  accepted.push_back({kind, range, textOf(text, range)});
}

// A whole number of ASCII digits with an optional sign; values beyond 999 read as 1000.
std::optional<int> readInteger(QStringView piece) {
  const bool negative = piece.startsWith(u'-');
  if (negative || piece.startsWith(u'+')) piece = piece.mid(1);
  if (piece.isEmpty()) return std::nullopt;
  int value = 0;
  for (const QChar c : piece) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = std::min(value * 10 + (c.unicode() - u'0'), 1000);
  }
  return negative ? -value : value;
}

}  // namespace

QString label(Kind kind) {
  const auto tr = [](const char* text) { return QCoreApplication::translate("SensitiveDetector", text); };
  switch (kind) {
    case Kind::email:
      return tr("E-mail");
    case Kind::phone:
      return tr("Phone number");
    case Kind::card:
      return tr("Card number");
    case Kind::iban:
      return tr("IBAN");
    case Kind::secret:
      return tr("Key or password");
    case Kind::ipAddress:
      return tr("IP address");
  }
  return {};
}

size_t qHash(const Range& range, size_t seed) noexcept { return qHashMulti(seed, range.start, range.end); }

size_t qHash(const Match& match, size_t seed) noexcept {
  return qHashMulti(seed, int(match.kind), match.range, match.text);
}

std::vector<Match> matches(const QString& text) {
  return matches(text, PhoneNumberFinder(PhoneNumberFinder::systemRegion()));
}

std::vector<Match> matches(const QString& text, const PhoneNumberFinder& phones) {
  const Patterns& p = patterns();
  std::vector<Match> accepted;
  for (const Range& range : ranges(p.email, text)) offer(accepted, text, Kind::email, range);
  for (const Range& range : secretRanges(text)) offer(accepted, text, Kind::secret, range);
  for (const Range& range : ranges(p.iban, text)) {
    if (const auto iban = longestValidIBAN(text, range)) {
      offer(accepted, text, Kind::iban, *iban);
    }
  }
  const std::vector<Range> dates = dateRanges(text);
  for (const Range& range : cardCandidates(text, dates)) {
    if (luhnValid(digits(textOf(text, range)))) offer(accepted, text, Kind::card, range);
  }
  for (const Range& range : ranges(p.ipv4, text)) {
    if (isIPv4(textOf(text, range))) offer(accepted, text, Kind::ipAddress, range);
  }
  for (const Range& range : phoneRanges(text, phones, dates)) offer(accepted, text, Kind::phone, range);
  std::stable_sort(accepted.begin(), accepted.end(),
                   [](const Match& a, const Match& b) { return a.range.start < b.range.start; });
  return accepted;
}

bool isValidIBAN(const QString& candidate) {
  QList<uint> characters = QString(candidate).remove(u' ').toUpper().toUcs4();
  if (characters.size() < 15 || characters.size() > 34) return false;
  std::rotate(characters.begin(), characters.begin() + 4, characters.end());
  int remainder = 0;
  for (const uint c : characters) {
    if (const int value = QChar::digitValue(char32_t(c)); value >= 0) {
      remainder = (remainder * 10 + value) % 97;
    } else if (c >= 'A' && c <= 'Z') {
      remainder = (remainder * 100 + int(c) - 55) % 97;
    } else {
      return false;
    }
  }
  return remainder == 1;
}

bool luhnValid(const std::vector<int>& digits) {
  if (digits.size() < 13 || digits.size() > 19) return false;
  if (std::all_of(digits.begin(), digits.end(), [&](int d) { return d == digits.front(); })) return false;
  int sum = 0;
  for (size_t position = 0; position < digits.size(); ++position) {
    const int digit = digits[digits.size() - 1 - position];
    sum += position % 2 == 0 ? digit : (digit >= 5 ? digit * 2 - 9 : digit * 2);
  }
  return sum % 10 == 0;
}

std::vector<int> digits(const QString& text) {
  std::vector<int> values;
  for (const uint c : text.toUcs4()) {
    if (const int value = QChar::digitValue(char32_t(c)); value >= 0) values.push_back(value);
  }
  return values;
}

bool isIPv4(const QString& text) {
  const QStringList pieces = text.split(u'.', Qt::SkipEmptyParts);
  if (pieces.size() != 4) return false;
  std::vector<int> values;
  for (const QString& piece : pieces) {
    const std::optional<int> value = readInteger(piece);
    if (!value || *value < 0 || *value > 255) return false;
    values.push_back(*value);
  }
  return values.front() >= 10 || std::all_of(values.begin(), values.end(), [](int v) { return v >= 1; });
}

bool looksRandom(const QString& candidate) {
  const QStringList characters = Graphemes::of(candidate);
  const auto any = [&](bool (*property)(char32_t)) {
    return std::any_of(characters.begin(), characters.end(),
                       [&](const QString& c) { return property(c.toUcs4().front()); });
  };
  if (!any(&QChar::isNumber)) return false;
  const bool upper = any(&QChar::isUpper);
  const bool lower = any(&QChar::isLower);
  if (!upper && !lower) return false;
  if (upper != lower && characters.size() < 32) return false;

  QHash<QString, int> counts;
  for (const QString& c : characters) ++counts[c];
  double entropy = 0;
  for (const int count : std::as_const(counts)) {
    const double p = double(count) / double(characters.size());
    entropy -= p * std::log2(p);
  }
  return entropy >= 3.8;
}

}  // namespace tovi::SensitiveDetector
