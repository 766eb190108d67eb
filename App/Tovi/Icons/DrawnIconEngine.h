#pragma once

#include <QColor>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QPainter;

namespace tovi {

// Draws one icon in black into an 18 x 18 unit box (origin top left); see IconPainter.
using IconDrawing = std::function<void(QPainter&)>;

// An icon engine that draws its vectors afresh at whatever size and device pixel ratio
// a widget asks for, so icons stay sharp on every screen. A template icon (no colour of
// its own) only gives the alpha: it is tinted with the application palette's text colour
// for each mode, as toolkits tint template images elsewhere. A full-colour icon (the
// application's own) keeps the colours it is drawn in.
class DrawnIconEngine final : public QIconEngine {
 public:
  // `size` is the natural size in points; `name` names the icon (its iconName()).
  DrawnIconEngine(IconDrawing drawing, qreal size, QString name, std::optional<QColor> colour = std::nullopt);

  // A QIcon around a new engine; template icons are marked as masks.
  static QIcon icon(IconDrawing drawing, qreal size, QString name,
                    std::optional<QColor> colour = std::nullopt);
  // A QIcon that shows the drawing in its own colours; `sizes` (in points) are the ones
  // it offers where a list is asked for, as for a window's icon.
  static QIcon fullColourIcon(IconDrawing drawing, const QList<int>& sizes, QString name);

  // Icons are never drawn larger than this many pixels a side.
  static constexpr int maxPixels = 8192;

  // The drawing as a size x size point image at `scale` device pixels per point,
  // ARGB32 premultiplied with that device pixel ratio, every drawn pixel in `colour`
  // (in the drawing's own colours when none). A null image when that is under half a
  // pixel, over maxPixels, or not a number.
  static QImage render(const IconDrawing& drawing, qreal size, qreal scale, std::optional<QColor> colour);

  // The colour a template icon is tinted with in `mode`.
  static QColor templateColour(QIcon::Mode mode);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QString iconName() override;
  QString key() const override;
  QIconEngine* clone() const override;
  bool isNull() override;

 private:
  enum class Ink { templateTint, fixed, own };

  DrawnIconEngine(IconDrawing drawing, QList<QSize> sizes, QString name, Ink ink, QColor colour);
  // None: the drawing's own colours.
  std::optional<QColor> colour(QIcon::Mode mode) const;

  IconDrawing drawing_;
  QList<QSize> sizes_;
  QString name_;
  Ink ink_;
  QColor colour_;
};

}  // namespace tovi
