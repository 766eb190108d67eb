// The Save As file dialog: what it opens on, the format choice and the extension the name
// follows, and a whole Save As answered in the real dialog.
#include "Tovi/Capture/SaveAsDialog.h"

#include "Support/FakeNotifier.h"
#include "Support/ScratchPreferences.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/PreferenceViews.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tovi {
namespace {

class SaveAsDialogTest : public ::testing::Test {
 protected:
  // A fatal assertion that fails in SetUp skips the test body, so no test runs without its folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  QString folder() const { return dir_.path(); }
  QString path(const QString& name) const { return dir_.filePath(name); }

  // The file name the dialog would answer with.
  static QString chosenName(const SaveAsDialog& dialog) { return QFileInfo(dialog.choice().path).fileName(); }

  static QComboBox& formats(SaveAsDialog& dialog) {
    // The object name Qt gives the file type list in its own widget dialog; a native platform
    // dialog would have no such child.
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    EXPECT_NE(combo, nullptr);
    return *combo;
  }

  // Picks the entry as the user would in the format list.
  static void pick(SaveAsDialog& dialog, int index) {
    QComboBox& combo = formats(dialog);
    // Setting the index from code doesn't emit activated or textActivated, which Qt sends when a
    // user picks an entry, so both are emitted by hand.
    combo.setCurrentIndex(index);
    emit combo.activated(index);
    emit combo.textActivated(combo.itemText(index));
  }

  QTemporaryDir dir_;
};

TEST_F(SaveAsDialogTest, AStillOpensInTheFolderWithTheFormatsAndTheProposedOnePicked) {
  // The name has dots of its own: the extension is added after 05@2x, which is not taken for one
  // and replaced.
  SaveAsDialog dialog({folder(), QStringLiteral("Pictavo 2026-01-02 at 03.04.05@2x"), ImageFormat::jpeg},
                      nullptr);
  EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog.directory().absolutePath(), QDir(folder()).absolutePath());
  EXPECT_EQ(dialog.labelText(QFileDialog::FileType), "Format:");
  QComboBox& combo = formats(dialog);
  QStringList titles;
  for (int i = 0; i < combo.count(); ++i) titles << combo.itemText(i);
  EXPECT_EQ(titles, QStringList({"PNG", "JPEG", "HEIC", "PDF"}));
  EXPECT_EQ(combo.currentIndex(), 1);
  EXPECT_EQ(dialog.choice(),
            (SaveAs::Choice{path("Pictavo 2026-01-02 at 03.04.05@2x.jpg"), ImageFormat::jpeg}));
}

TEST_F(SaveAsDialogTest, TheNameFollowsTheFormatPicked) {
  SaveAsDialog dialog({folder(), QStringLiteral("Shot@2x"), ImageFormat::png}, nullptr);
  const struct {
    int index;
    ImageFormat format;
    const char* name;
  } picks[] = {{2, ImageFormat::heic, "Shot@2x.heic"},
               {3, ImageFormat::pdf, "Shot@2x.pdf"},
               {1, ImageFormat::jpeg, "Shot@2x.jpg"},
               {0, ImageFormat::png, "Shot@2x.png"}};
  for (const auto& p : picks) {
    SCOPED_TRACE(p.name);
    pick(dialog, p.index);
    EXPECT_EQ(dialog.format(), p.format);
    EXPECT_EQ(chosenName(dialog), p.name);
  }
  EXPECT_EQ(test::standardPreferences().imageFormat(), ImageFormat::png) << "the preference stays";
}

TEST_F(SaveAsDialogTest, AnAnswerGetsTheExtensionOfTheFormatPicked) {
  const struct {
    const char* typed;
    const char* answered;
  } cases[] = {
      {"mine.heic", "mine.heic"},
      {"mine.HEIF", "mine.HEIF"},
      {"mine", "mine.heic"},
      {"mine.png", "mine.png"},
      {"at 03.04.05@2x", "at 03.04.05@2x.heic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveAsDialog dialog({folder(), QStringLiteral("Shot"), ImageFormat::png}, nullptr);
    pick(dialog, 2);
    dialog.selectFile(QString::fromUtf8(c.typed));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The format is expected to match the answered name, not the pick: mine.png is answered as PNG
    // though HEIC was picked.
    const std::optional<ImageFormat> named = imageFormatForExtension(QFileInfo(c.answered).suffix());
    EXPECT_EQ(dialog.choice(), (SaveAs::Choice{path(QString::fromUtf8(c.answered)), named}));
  }
}

// As a user answers: a name typed into the name field, a format picked, the Save button.
TEST_F(SaveAsDialogTest, ANameTypedWithoutExtensionGetsTheFormatsOne) {
  const struct {
    const char* typed;
    int pick;
    const char* answered;
    ImageFormat format;
  } cases[] = {
      {"mine", 1, "mine.jpg", ImageFormat::jpeg},
      {"at 03.04.05", 1, "at 03.04.05.jpg", ImageFormat::jpeg},
      {"mine.jpeg", 1, "mine.jpeg", ImageFormat::jpeg},
      // A typed extension of another format is what the user asked for: the format follows it.
      {"mine.png", 1, "mine.png", ImageFormat::png},
      {"mine.PDF", 0, "mine.PDF", ImageFormat::pdf},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    SaveAsDialog dialog({folder(), QStringLiteral("Shot"), ImageFormat::png}, nullptr);
    dialog.show();
    // The pick comes before the typing, because a pick rewrites the extension of the name in the
    // field.
    pick(dialog, c.pick);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromUtf8(c.typed));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(buttons, nullptr);
    // Goes through the button as a user does, where the test above calls accept() itself.
    buttons->button(QDialogButtonBox::Save)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.choice(), (SaveAs::Choice{path(QString::fromUtf8(c.answered)), c.format}));
  }
}

// With no format proposed, names pass through unchanged: clip.mp4.part ends in no known image
// extension and still gets nothing added.
TEST_F(SaveAsDialogTest, ARecordingKeepsItsNameAndHasNoFormat) {
  SaveAsDialog dialog({folder(), QStringLiteral("Pictavo Recording.gif"), std::nullopt}, nullptr);
  EXPECT_NE(dialog.labelText(QFileDialog::FileType), "Format:");
  EXPECT_EQ(dialog.choice(), (SaveAs::Choice{path("Pictavo Recording.gif"), std::nullopt}));
  dialog.selectFile(QStringLiteral("clip.mp4.part"));
  dialog.accept();
  EXPECT_EQ(dialog.choice(), (SaveAs::Choice{path("clip.mp4.part"), std::nullopt}));
}

TEST_F(SaveAsDialogTest, SaveAsAnsweredInTheDialogOverAWindow) {
  // The preferences are shared between tests, so they are reset here and again at the end; the
  // folder set next is where the saved file is looked for.
  test::standardPreferences().resetToDefaults();
  test::standardPreferences().setSaveFolderChosen(folder());
  QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::yellow);
  const auto item =
      std::make_shared<CaptureItem>(CaptureKind::area, image, 1, std::nullopt,
                                    QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc()));
  QWidget window;
  window.show();
  test::FakeNotifier notifier;
  SaveAs::saveAs(item, &window, PreferenceViews::save(test::standardPreferences()), notifier);
  // saveAs returns while the dialog is still open, and the dialog is a child of the window, which
  // is how it is found.
  auto* dialog = window.findChild<SaveAsDialog*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(chosenName(*dialog), "Pictavo 2026-01-02 at 03.04.05.png");
  pick(*dialog, 1);
  dialog->accept();
  // The dialog is removed by a deferred delete, which normally waits for the event loop. None runs
  // here, so those events are delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<SaveAsDialog*>(), nullptr) << "the dialog goes away";
  QFile file(path("Pictavo 2026-01-02 at 03.04.05.jpg"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The bytes a JPEG file opens with, so the pick changed the data and not just the name.
  EXPECT_TRUE(file.readAll().startsWith("\xFF\xD8\xFF"));
  EXPECT_EQ(item->savedURL, file.fileName());

  // Cancelled: nothing more is written.
  SaveAs::saveAs(item, &window, PreferenceViews::save(test::standardPreferences()), notifier);
  // The first dialog is gone by now, so this can only be the second.
  auto* again = window.findChild<SaveAsDialog*>();
  ASSERT_NE(again, nullptr);
  again->reject();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.findChild<SaveAsDialog*>(), nullptr);
  // Hidden files are listed too, so a temporary file with a leading dot would show up.
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
  EXPECT_EQ(item->savedURL, file.fileName());
  EXPECT_EQ(notifier.calls(), QStringList{"toast Saved | Pictavo 2026-01-02 at 03.04.05.jpg | "
                                          "arrow.down.circle.fill | 1.8"})
      << "one save said, nothing for the cancel";
  test::standardPreferences().resetToDefaults();
}

}  // namespace
}  // namespace tovi
