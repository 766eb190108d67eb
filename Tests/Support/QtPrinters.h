/*
 * Overloads of PrintTo in the global namespace, where the Qt types are, because gtest finds them
 * by argument-dependent lookup. Strings are quoted so that empty ones show, and a rectangle at 1,
 * 2 prints as (1, 2, 3x4).
 */
#pragma once

// Lets gtest print Qt values in failure messages. Force-included into every test.
#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QPointF& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSizeF& s, std::ostream* os) { *os << s.width() << 'x' << s.height(); }
inline void PrintTo(const QRectF& r, std::ostream* os) {
  *os << '(' << r.x() << ", " << r.y() << ", " << r.width() << 'x' << r.height() << ')';
}
