// Copy Text in the editor on the X clipboard: another program reads the text while this
// process, its owner, keeps serving it.
#include "Tovi/Editor/EditorModel.h"

#include "EditorTestSupport.h"
#include "Support/ScratchPreferences.h"
#include "Support/X11Helpers.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>

#include <gtest/gtest.h>

namespace tovi {
namespace {

// The clipboard's text as xclip reads it, with the event loop running so this process
// answers.
QString clipboardForOthers() {
  QProcess xclip;
  xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", "UTF8_STRING", "-o"});
  const bool done = test::waitUntil([&] { return xclip.state() == QProcess::NotRunning; });
  EXPECT_TRUE(done) << "xclip did not finish";
  return QString::fromUtf8(xclip.readAllStandardOutput());
}

TEST(CopyTextX11, AnotherProgramReadsTheCopiedText) {
  test::ScratchPreferences prefs;
  Editor editor(*prefs);
  const QString text = QStringLiteral("Grüße\nzweite Zeile \U0001F600");
  EditorModel::Readers readers;
  readers.recognizeText = [text](const QImage&) {
    TextRecognizer::Result result;
    for (const QString& line : text.split('\n')) result.lines.push_back({line, Rect(0, 0, 10, 10)});
    return QtFuture::makeReadyFuture(Result<TextRecognizer::Result, RecognitionError>(result));
  };
  editor.model.setReaders(readers);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  editor.model.copyText();
  ASSERT_TRUE(
      test::waitUntil([] { return QGuiApplication::clipboard()->text() != QStringLiteral("before"); }));
  EXPECT_EQ(clipboardForOthers(), text);
}

}  // namespace
}  // namespace tovi
