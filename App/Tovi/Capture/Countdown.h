#pragma once

#include <qcoro/qcorotask.h>

#include <stop_token>

namespace tovi {

class CountdownView;

// The countdown before delayed captures, timer selections and recordings: a large number
// in the middle of the display under the pointer, counting down a second at a time with a
// short sound on each step.
namespace Countdown {

// Shows `seconds`, `seconds` - 1, ... 1, one a second on the current clock, then takes the
// panel off the screen and returns once what it covered has been drawn again (at most
// RepaintWatch::patience later); callers grab the screen right after. Fewer than 1 second:
// returns at once, showing nothing. A requested stop only makes the remaining seconds end
// early: the numbers then run through without pause and it returns. Never fails.
QCoro::Task<> run(int seconds, std::stop_token stop = {});

// The panel of the countdown started last while it is on the screen; null otherwise.
CountdownView* panel();

}  // namespace Countdown

}  // namespace tovi
