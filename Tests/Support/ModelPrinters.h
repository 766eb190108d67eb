#pragma once

// Readable points and rectangles of the document model in failure messages.
#include "ToviKit/Model/Point.h"
#include "ToviKit/Model/Rect.h"
#include "ToviKit/Model/Size.h"

#include <ostream>

namespace tovi {

inline void PrintTo(const Point& p, std::ostream* os) { *os << '(' << p.x << ", " << p.y << ')'; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << 'x' << s.height; }

// As given, before standardizing, so that a negative size shows.
inline void PrintTo(const Rect& r, std::ostream* os) {
  *os << '(' << r.origin.x << ", " << r.origin.y << ", " << r.size.width << 'x' << r.size.height << ')';
}

}  // namespace tovi
