#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QLabel;
class QPushButton;
class QWidget;

// The named colours and text styles of the widget kit the windows share (first made for the
// settings window), taken from the widget's palette so every view of it follows one theme: the
// accent is the palette's highlight, label colours are its window text at an opacity.
namespace tovi::SettingsStyle {

QColor accent(const QWidget& widget);
// The primary label colour at `opacity` (0–1).
QColor primary(const QWidget& widget, qreal opacity = 1.0);
// The secondary label colour: grey text under titles.
QColor secondary(const QWidget& widget);
// The window background's secondary shade at `opacity`.
QColor secondaryBackground(const QWidget& widget, qreal opacity);

// The callout style (a page's subtitle) and the caption style (small notes under pictures).
QFont callout();
QFont caption();

// A label of plain text in `font` and `colour` that wraps onto as many lines as it needs.
QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent);

// The application's icon, side x side points.
QLabel* appIcon(int side, QWidget* parent);

// Styles a push button as the prominent one of its window: the accent fill with white text.
void makeProminent(QPushButton& button);

// A rounded rectangle; the kit's continuous corners are drawn as plain circular ones.
QPainterPath rounded(const QRectF& rect, qreal radius);
// A `width`-point line drawn inside the rounded rectangle `rect`.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour,
                  qreal width = 1.0);

}  // namespace tovi::SettingsStyle
