#pragma once

#include <QString>

namespace tovi {

// How a recording's length reads wherever it is shown (thumbnails, history cells).
namespace DurationText {

// "m:ss" of `seconds` rounded to whole seconds, halves away from zero; minutes are never
// folded into hours ("62:05"). A length that is not a finite number reads "0:00".
QString of(double seconds);

}  // namespace DurationText

}  // namespace tovi
