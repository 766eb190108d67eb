#pragma once

#include "ToviKit/Imaging/ImageOps.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cstdint>

// A 2880 x 1800 capture that compresses as a real desktop does: a wallpaper gradient, a
// window of text and controls, and a photo. Made once.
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

inline const QImage& desktopCapture() {
  static const QImage image = [] {
    constexpr int width = 2880;
    constexpr int height = 1800;
    QImage made = *tovi::ImageOps::makeContext(width, height);
    QPainter p(&made);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wallpaper(0, 0, width, height);
    wallpaper.setColorAt(0, QColor(40, 70, 140));
    wallpaper.setColorAt(1, QColor(200, 90, 120));
    p.fillRect(made.rect(), wallpaper);
    const QRect window(120, 100, 2500, 1560);
    p.fillRect(window, QColor(246, 246, 246));
    p.fillRect(QRect(window.topLeft(), QSize(window.width(), 56)), QColor(226, 226, 226));
    p.fillRect(QRect(window.left(), window.top() + 56, 420, window.height() - 56), QColor(236, 236, 240));
    for (int i = 0; i < 3; ++i) {
      p.setBrush(QColor(i == 0 ? 0xff5f57 : i == 1 ? 0xfebc2e : 0x28c840));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPoint(window.left() + 30 + 36 * i, window.top() + 28), 12, 12);
    }
    QFont font("DejaVu Sans");
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(40, 40, 40));
    for (int i = 0; i < 24; ++i)
      p.drawText(window.left() + 40, window.top() + 120 + 56 * i,
                 QStringLiteral("Folder item %1").arg(i + 1));
    for (int i = 0; i < 40; ++i)
      p.drawText(window.left() + 480, window.top() + 110 + 34 * i,
                 QStringLiteral("%1. The quick brown fox jumps over the lazy dog; 0123456789 (%2)")
                     .arg(i + 1)
                     .arg(i * 37 % 101));
    p.setBrush(QColor(0, 122, 255));
    p.drawRoundedRect(QRect(window.right() - 360, window.bottom() - 90, 300, 60), 12, 12);
    p.drawImage(QPoint(window.right() - 780, window.top() + 140), photo(700, 460));
    p.end();
    return made;
  }();
  return image;
}

}  // namespace bench
