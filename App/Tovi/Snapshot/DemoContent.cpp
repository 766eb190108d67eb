/*
 * Paints a made-up desktop, a long page of text and the frames of a short recording from constants
 * and the sizes passed in. desktop() scales its painter once, so drawWindow and drawShadow beneath
 * it work in points, while longPage() leaves its painter unscaled and multiplies each measure
 * itself. recording() takes a finished desktop picture and lays the shape from pointer() over it
 * in each frame. The mail's text comes from lines(), which takes the address and the key from
 * their own functions so that other code can search for the same values.
 */
#include "Tovi/Snapshot/DemoContent.h"

#include "ToviKit/Annotation/AnnotationRenderer.h"
#include "ToviKit/Imaging/TextLayout.h"
#include "ToviKit/Model/RGBA.h"
#include "ToviKit/Model/TextStyle.h"
#include "ToviKit/Video/SyntheticVideo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tovi::DemoContent {

namespace {

RGBA grey(double white, double alpha = 1) { return {white, white, white, alpha}; }

void text(QPainter& painter, const QString& line, double x, double y, double size, const RGBA& colour) {
  TextLayout::draw(painter, line, {x, y}, size, colour, TextStyle{}, std::nullopt);
}

QColor colour(const RGBA& c) { return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha)); }

QImage blankPicture(int width, int height) {
  // Where no drawing surface can be made, a single pixel stands in: a QPainter cannot begin on a
  // null image.
  return AnnotationRenderer::topLeftContext(width, height).value_or(QImage(1, 1, QImage::Format_ARGB32_Premultiplied));
}

// How far the card's shadow falls and how soft it is, in pixels at scale 1.
constexpr double shadowDrop = 14;
constexpr double shadowBlur = 40;

// The card's shadow: a blurred copy of the card, dropped below it (QPainter draws no
// shadows). The blur is a shrink and a smooth enlargement, soft enough for a backdrop.
// Drop and blur are in pixels whatever the scale, as a window server's shadows are.
void drawShadow(QPainter& painter, const QRectF& card, double scale) {
  // The painter is already scaled, so dividing turns pixels into points: at scale 2 the margin is
  // 20 points and the drop 7.
  const double margin = shadowBlur / scale;
  const QRectF area = card.adjusted(-margin, -margin, margin, margin).translated(0, shadowDrop / scale);
  constexpr int shrink = 16;
  // One mask pixel covers about 16 picture pixels: a card 400 points wide at scale 2 has an area
  // of 440 points, or 880 pixels, and a mask 55 wide. At least one pixel is kept, since an empty
  // image could not be painted.
  QImage mask(qMax(1, int(area.width() * scale) / shrink), qMax(1, int(area.height() * scale) / shrink),
              QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    // The inner scope ends this painter before the mask is drawn as a picture below.
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    // Fits the area to the mask's whole-number size. The drop is left out here because `area`
    // already carries it.
    p.scale(mask.width() / area.width(), mask.height() / area.height());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgbF(0, 0, 0, 0.45f));
    p.drawRoundedRect(QRectF(QPointF(margin, margin), card.size()), 12, 12);
  }
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(area, mask);
  painter.restore();
}

void drawWindow(QPainter& painter, const Rect& frame, const QString& title, const QStringList& body, bool sidebar,
                double scale) {
  const double x = frame.origin.x;
  const double y = frame.origin.y;
  const QRectF card(x, y, frame.size.width, frame.size.height);
  drawShadow(painter, card, scale);
  QPainterPath outline;
  outline.addRoundedRect(card, 12, 12);
  painter.fillPath(outline, Qt::white);

  painter.save();
  // Trims the square title bar and sidebar to the rounded corners and cuts off long lines of text
  // at the card's edge. The shadow has to be drawn before this, as it lies outside the outline.
  painter.setClipPath(outline);
  painter.fillRect(QRectF(x, y, card.width(), 38), colour(grey(0.95)));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const std::uint32_t buttons[] = {0xFF5F57, 0xFEBC2E, 0x28C840};
  for (int i = 0; i < 3; ++i) {
    painter.setBrush(colour(RGBA(buttons[i], 1)));
    painter.drawEllipse(QRectF(x + 14 + 20 * i, y + 13, 12, 12));
  }
  text(painter, title, x + 90, y + 11, 13, grey(0.3));
  double left = x + 24;
  if (sidebar) {
    painter.fillRect(QRectF(x, y + 38, 170, card.height() - 38), colour(grey(0.93)));
    painter.setBrush(colour(RGBA(0x0A84FF, 0.18)));
    painter.drawRoundedRect(QRectF(x + 8, y + 50, 154, 26), 6, 6);
    const char* boxes[] = {"Inbox", "Drafts", "Sent", "Archive", "Atlas", "Receipts"};
    for (int k = 0; k < 6; ++k) text(painter, QString::fromLatin1(boxes[k]), x + 22, y + 55 + 30 * k, 13, grey(0.25));
    left = x + 196;
  }
  // The first line is a heading at y + 60; the others follow 30 points apart from y + 100 (70 + 30
  // * 1). An empty body draws nothing.
  for (qsizetype n = 0; n < body.size(); ++n) {
    if (n == 0)
      text(painter, body[0], left, y + 60, 20, grey(0.1));
    else
      text(painter, body[n], left, y + 70 + 30 * double(n), 15, grey(0.2));
  }
  painter.restore();
}

}  // namespace

QString senderAddress() { return QStringLiteral("mara.lindqvist@example.com"); }
QString apiKey() { return QStringLiteral("um-weuk-Mf4Zk4Oy6Sg3Wc6Gc3Xg8Dk6Ta1Qh4S"); }

// Measurements.cpp looks for the invoice number and the start of the card number as literals of
// its own, so a change to either here must be made there too.
QStringList lines() {
  return {QStringLiteral("From: Mara Lindqvist <%1>").arg(senderAddress()),
          QStringLiteral("Phone: +1 (415) 555-0132"),
          QStringLiteral("Card on file: 4242 4242 4242 4242"),
          QStringLiteral("API key: ") + apiKey(),
          QStringLiteral("Invoice INV-2048 for the Atlas launch: 1,250.00 EUR"),
          QStringLiteral("The release checklist is attached. Please review"),
          QStringLiteral("the onboarding screens before Friday's demo.")};
}

Desktop desktop(QSizeF pointSize, double scale) {
  const double w = pointSize.width();
  const double h = pointSize.height();
  // On a screen of 1440 x 900 points the mail spans x from 115.2 to 921.6 and the notes start at
  // 748.8, so the two windows overlap by 172.8 points.
  Desktop result{blankPicture(int(w * scale), int(h * scale)), Rect(0.08 * w, 120, 0.56 * w, 0.62 * h),
                 Rect(0.52 * w, 90, 0.38 * w, 0.5 * h)};
  QPainter painter(&result.image);
  painter.scale(scale, scale);
  QLinearGradient gradient(0, 0, w, h);
  gradient.setColorAt(0, colour(RGBA(0x3A3F8F, 1)));
  gradient.setColorAt(0.55, colour(RGBA(0x7A4FB5, 1)));
  gradient.setColorAt(1, colour(RGBA(0xE38AA8, 1)));
  painter.fillRect(QRectF(0, 0, w, h), gradient);
  painter.fillRect(QRectF(0, 0, w, 26), colour(RGBA(1, 1, 1, 0.28)));
  text(painter, QStringLiteral("  Mail    File    Edit    View    Mailbox    Message    Window    Help"), 12, 5, 13,
       RGBA(1, 1, 1, 1));
  drawWindow(painter, result.notesWindow, QStringLiteral("Notes — Launch plan"),
             {QStringLiteral("Launch plan"), QStringLiteral("• Final copy for the site"),
              QStringLiteral("• Screenshots of every window"), QStringLiteral("• Press kit and icon"),
              QStringLiteral("• Support page and FAQ")},
             false, scale);
  // Drawn last, so the mail covers the notes where they overlap and can be cropped out of the
  // picture whole.
  drawWindow(painter, result.mailWindow, QStringLiteral("Inbox — Project Atlas"),
             QStringList{QStringLiteral("Re: Atlas launch materials"), QString()} + lines(), true, scale);
  return result;
}

QImage longPage(int width, int height, double scale) {
  QImage page = blankPicture(width, height);
  page.fill(Qt::white);
  const double s = scale;
  const double limit = height - 60 * s;
  double y = 40 * s;
  // A page no more than 100 * scale pixels high has no room for a row and stays white.
  if (!(y < limit)) return page;
  QPainter painter(&page);
  for (int i = 0;; ++i) {
    // Rows 0, 5, 10 and so on open a section: row 5 gives "Section 2".
    if (i % 5 == 0) {
      text(painter, QStringLiteral("Section %1").arg(i / 5 + 1), 40 * s, y, 26 * s, grey(0.1));
      y += 50 * s;
    }
    // Rows 3, 10, 17, 24 put a block above their text, with palette entries 3, 4, 5, 0; the
    // palette needs at least six.
    if (i % 7 == 3) {
      RGBA block = RGBA::palette()[std::size_t(i % 6)];
      block.alpha = 0.25;
      painter.fillRect(QRectF(40 * s, y, width - 80 * s, 120 * s), colour(block));
      y += 140 * s;
    }
    text(painter, longPageLine(i), 40 * s, y, 15 * s, grey(0.25));
    y += 30 * s;
    // Tested between rows only, so a row that has begun is drawn with its heading and block even
    // when these carry it past the limit.
    if (!(y < limit)) break;
  }
  return page;
}

QString longPageLine(int row) {
  static const QStringList words =
      QStringLiteral("capture every window share it fast keep the history private on this mac with text you can search later")
          .split(QLatin1Char(' '));
  QStringList line;
  for (int k = 0; k < 12; ++k) {
    // Steps of 7 through 19 words share no factor, so the twelve words of a line all differ; row 0
    // starts with words 0, 7, 14 and 2 (21 % 19). Lines repeat after 19 rows. `row` must not be
    // negative, or the index could be too.
    const QString& word = words[(7 * k + 3 * row) % words.size()];
    line << word.left(1).toUpper() + word.mid(1).toLower();
  }
  return line.join(QLatin1Char(' '));
}

QFuture<Result<void, VideoExportError>> recording(const QString& path, const QImage& desktop) {
  // The writer draws on its own thread: it gets its own reference to the pixels.
  return SyntheticVideo::write(path, {1280, 800}, 30, 4, true, [desktop](QPainter& painter, int index, Size size) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, size.width, size.height), desktop);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.9f));
    painter.drawPolygon(pointer(index, size.height), Qt::WindingFill);
  });
}

QPolygonF pointer(int index, double frameHeight) {
  const double x = 300 + 500.0 * index / 120;
  const double y = 500 - 200.0 * index / 120;
  // Corners given upward, drawn downward.
  const auto down = [frameHeight](double px, double py) { return QPointF(px, frameHeight - py); };
  // Frame 60 at a height of 800 has x = 550 and y = 400, which gives the corners (550, 400), (550,
  // 426) and (568, 418): the tip is uppermost once flipped.
  return QPolygonF({down(x, y), down(x, y - 26), down(x + 18, y - 18)});
}

}  // namespace tovi::DemoContent
