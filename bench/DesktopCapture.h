#pragma once

#include "ToviKit/Imaging/ImageOps.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdint>

// A 2880 x 1800 capture that compresses as a real desktop does: a wallpaper gradient, a
// window of text and controls, and a photo, made once; the same desktop at other sizes; and
// a desktop of text windows over a photo wallpaper.
namespace bench {

// Noise over gradients, as a photo's pixels are.
inline QImage photo(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  std::uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28);
      row[x] = qRgb((x / 3 + noise) & 0xff, (y / 2 + x / 7 + noise) & 0xff, (200 - y / 4 + noise) & 0xff);
    }
  }
  return image;
}

// A window of text and controls over `window` (2880 x 1800 layout units), with a photo in it
// when `withPhoto`.
inline void drawTextWindow(QPainter& p, const QRect& window, bool withPhoto) {
  p.fillRect(window, QColor(246, 246, 246));
  p.fillRect(QRect(window.topLeft(), QSize(window.width(), 56)), QColor(226, 226, 226));
  p.fillRect(QRect(window.left(), window.top() + 56, 420, window.height() - 56), QColor(236, 236, 240));
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(i == 0 ? 0xff5f57 : i == 1 ? 0xfebc2e : 0x28c840));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(window.left() + 30 + 36 * i, window.top() + 28), 12, 12);
  }
  p.save();
  p.setClipRect(window);
  QFont font("DejaVu Sans");
  font.setPixelSize(26);
  p.setFont(font);
  p.setPen(QColor(40, 40, 40));
  for (int i = 0; i < 24 && 120 + 56 * i < window.height(); ++i)
    p.drawText(window.left() + 40, window.top() + 120 + 56 * i, QStringLiteral("Folder item %1").arg(i + 1));
  for (int i = 0; i < 40 && 110 + 34 * i < window.height(); ++i)
    p.drawText(window.left() + 480, window.top() + 110 + 34 * i,
               QStringLiteral("%1. The quick brown fox jumps over the lazy dog; 0123456789 (%2)")
                   .arg(i + 1)
                   .arg(i * 37 % 101));
  p.setBrush(QColor(0, 122, 255));
  p.drawRoundedRect(QRect(window.right() - 360, window.bottom() - 90, 300, 60), 12, 12);
  if (withPhoto) p.drawImage(QPoint(window.right() - 780, window.top() + 140), photo(700, 460));
  p.restore();
}

// A terminal window over `window` (2880 x 1800 layout units): light monospaced text on dark.
inline void drawTerminal(QPainter& p, const QRect& window) {
  p.fillRect(window, QColor(30, 30, 36));
  p.fillRect(QRect(window.topLeft(), QSize(window.width(), 44)), QColor(58, 58, 64));
  p.save();
  p.setClipRect(window);
  QFont font("DejaVu Sans Mono");
  font.setPixelSize(22);
  p.setFont(font);
  p.setPen(QColor(210, 220, 210));
  for (int i = 0; 80 + 30 * i < window.height(); ++i)
    p.drawText(window.left() + 20, window.top() + 80 + 30 * i,
               QStringLiteral("$ make -j8 target_%1 && ./run --case %2   [ok] %3 ms")
                   .arg(i * 7 % 53)
                   .arg(i)
                   .arg(i * 13 % 97));
  p.restore();
}

enum class Wallpaper { gradient, photo };

// The desktop laid out for 2880 x 1800 and stretched to `width` x `height`: over a gradient,
// one window of text with a photo in it that covers most of the screen; over a photo, a
// window of text and a terminal with the photo around them.
inline QImage desktopScene(int width, int height, Wallpaper wallpaper = Wallpaper::gradient) {
  constexpr int kWidth = 2880;
  constexpr int kHeight = 1800;
  QImage made = *tovi::ImageOps::makeContext(width, height);
  QPainter p(&made);
  p.setRenderHint(QPainter::Antialiasing);
  if (wallpaper == Wallpaper::photo) {
    p.drawImage(0, 0, photo(width, height));
    p.scale(double(width) / kWidth, double(height) / kHeight);
    drawTextWindow(p, QRect(160, 140, 1700, 1100), false);
    drawTerminal(p, QRect(1500, 900, 1200, 760));
    p.end();
    return made;
  }
  p.scale(double(width) / kWidth, double(height) / kHeight);
  QLinearGradient gradient(0, 0, kWidth, kHeight);
  gradient.setColorAt(0, QColor(40, 70, 140));
  gradient.setColorAt(1, QColor(200, 90, 120));
  p.fillRect(QRect(0, 0, kWidth, kHeight), gradient);
  drawTextWindow(p, QRect(120, 100, 2500, 1560), true);
  p.end();
  return made;
}

inline const QImage& desktopCapture() {
  static const QImage image = desktopScene(2880, 1800);
  return image;
}

}  // namespace bench
