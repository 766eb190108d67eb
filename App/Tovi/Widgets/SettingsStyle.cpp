/*
 * Turns a widget's palette into the kit's colours and supplies its fonts, labels, application icon
 * and rounded shapes. Colours are read at the moment of the call, so one that is put into a
 * label's palette or a style sheet stays as it was when the theme changes later.
 */
#include "Tovi/Widgets/SettingsStyle.h"

#include "ToviKit/Imaging/FontCatalog.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace tovi::SettingsStyle {

namespace {

// Scales the alpha the colour already has instead of replacing it: 0.5 at an opacity of 0.5 gives
// 0.25.
QColor withOpacity(QColor colour, qreal opacity) {
  colour.setAlphaF(float(colour.alphaF() * opacity));
  return colour;
}

}  // namespace

QColor accent(const QWidget& widget) { return widget.palette().color(QPalette::Highlight); }

QColor primary(const QWidget& widget, qreal opacity) {
  return withOpacity(widget.palette().color(QPalette::WindowText), opacity);
}

QColor secondary(const QWidget& widget) { return primary(widget, 0.55); }

QColor secondaryBackground(const QWidget& widget, qreal opacity) {
  // The base shade sets cards apart from the window on light and dark palettes alike.
  return withOpacity(widget.palette().color(QPalette::Base), opacity);
}

QFont callout() { return FontCatalog::systemFont(12, FontCatalog::Weight::regular); }

QFont caption() { return FontCatalog::systemFont(10, FontCatalog::Weight::regular); }

QLabel* label(const QString& text, const QFont& font, const QColor& colour, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  label->setWordWrap(true);
  // Keeps QLabel from guessing at rich text, so angle brackets in the text are shown as they are.
  label->setTextFormat(Qt::PlainText);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  return label;
}

QLabel* appIcon(int side, QWidget* parent) {
  auto* icon = new QLabel(parent);
  icon->setFixedSize(side, side);
  icon->setPixmap(QApplication::windowIcon().pixmap(QSize(side, side)));
  icon->setScaledContents(true);
  return icon;
}

void makeProminent(QPushButton& button) {
  button.setFont(FontCatalog::systemFont(13, FontCatalog::Weight::medium));
  button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                      " border-radius: 8px; padding: 7px 22px; }")
                           .arg(accent(button).name()));
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& colour, qreal width) {
  // A pen covers half its width on each side of the path. Moving the path in by that half keeps
  // the whole line inside rect, and the radius shrinks with it so the corners stay concentric:
  // width 2 and radius 8 give an inset of 1 and a radius of 7.
  const qreal inset = width / 2;
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, width));
  painter.drawPath(rounded(rect.adjusted(inset, inset, -inset, -inset), std::max<qreal>(0, radius - inset)));
  painter.restore();
}

}  // namespace tovi::SettingsStyle
