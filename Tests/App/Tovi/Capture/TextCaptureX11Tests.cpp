// Text capture with the real recognizer and the real clipboard of the X server.
#include "Tovi/Capture/TextCapture.h"

#include "Tovi/Application.h"
#include "Tovi/Common/Notifier.h"
#include "Tovi/Common/Preferences.h"

#include "SelectionTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QStringList>

namespace tovi {
namespace {

// Draws one line every 50 pixels: two lines give an image 160 high with baselines at 60 and 110.
// An empty list gives a blank white image 60 high.
QImage writing(const QStringList& lines) {
  QImage image(520, 60 + 50 * int(lines.size()), QImage::Format_RGB32);
  // A new QImage has undefined contents, so the background must be painted before the text.
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("DejaVu Sans"));
  // A size in pixels keeps the letters equally large whatever the screen's resolution in dots per
  // inch.
  font.setPixelSize(28);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (int i = 0; i < int(lines.size()); ++i) painter.drawText(QPoint(30, 60 + 50 * i), lines[i]);
  return image;
}

// Notes the titles of the toasts, and failures by their text.
class Titles : public Notifier {
 public:
  QStringList said;
  void toast(const QString& title, const std::optional<QString>&, const QString&, double) override {
    said << title;
  }
  void dismiss(const QString& title) override { said << QStringLiteral("dismiss ") + title; }
  // Failures share the list with the toasts, so an unexpected one breaks the comparison and shows
  // its text.
  void report(const CaptureError& error) override { said << error.errorDescription(); }
};

TEST(TextCaptureOnX11, TheRecognisedLinesReachTheClipboard) {
  test::ScratchPreferences prefs;
  prefs->setPlaySound(false);
  Titles titles;
  QStringList& toasts = titles.said;
  Application app;
  TextCapture::Services services = app.textCaptureServices();
  // The other services stay the application's own; only the sound question goes to the scratch
  // preferences, where it is off.
  services.playSound = [&prefs] { return prefs->playSound(); };
  TextCapture capture(std::move(services), titles);

  // A known starting text, so the later match cannot come from something left on the clipboard
  // earlier.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  auto task = capture.recognizeText(writing({QStringLiteral("Hello there"), QStringLiteral("Second line")}));
  ASSERT_TRUE(test::waitUntil([&] { return task.isReady(); }));
  EXPECT_EQ(toasts, QStringList{QStringLiteral("Copied 2 lines of text")});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello there\nSecond line"));

  toasts.clear();
  // An image without writing: the toast says so, and the clipboard must still hold the two lines
  // from the first capture.
  auto blank = capture.recognizeText(writing({}));
  ASSERT_TRUE(test::waitUntil([&] { return blank.isReady(); }));
  EXPECT_EQ(toasts, QStringList{QStringLiteral("No text found")});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Hello there\nSecond line"));
}

}  // namespace
}  // namespace tovi
