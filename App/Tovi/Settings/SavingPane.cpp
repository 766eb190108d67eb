/*
 * Builds the cards for the save folder, the file-name pattern and the image format, and keeps them
 * in step with the preferences. Controls write to the preferences, and refresh reads these back
 * into the folder line, the pattern field, the pickers and the two sample names. The samples also
 * depend on the screen the page is on and on a running program's name, which is cached in
 * application_ and asked for again on each show event. All widgets must exist before the first
 * refresh, since it uses them unchecked.
 */
#include "Tovi/Settings/SavingPane.h"

#include "Tovi/Common/AppInfo.h"
#include "Tovi/Common/Preferences.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "Tovi/Settings/FileChip.h"
#include "Tovi/Settings/FlowTokens.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/SegmentedPicker.h"
#include "Tovi/Settings/SettingRow.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"
#include "Tovi/Settings/ToggleRow.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"
#include "ToviKit/Settings/FileNamer.h"
#include "ToviKit/Settings/ImageFormat.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tovi {

namespace {

// The blocks under a row start under the row's title: the row's own margin, then the
// icon and its spacing.
constexpr QMargins underRowTitle{14 + 44, 0, 14, 12};

// A one-line label that shortens its text in the middle when it is too narrow; text()
// stays the whole text.
class MiddleElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  // A plain QLabel asks for room for its whole text, so a long path would keep the page from
  // getting narrower. Eight average characters are enough here because the paint code shortens the
  // rest.
  QSize minimumSizeHint() const override { return {fontMetrics().averageCharWidth() * 8, sizeHint().height()}; }

 protected:
  // Replaces QLabel's painting entirely, so only a single line of plain text is drawn; the
  // shortening is worked out anew for the current width at each paint.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), Qt::AlignVCenter | Qt::AlignLeft,
                     fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width()));
  }
};

// The button shows only an icon, so the tooltip is where its meaning is spelled out.
QToolButton* symbolButton(const QString& symbol, const QString& tip, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setIcon(SymbolIcon::image(symbol, 16));
  button->setToolTip(tip);
  return button;
}

}  // namespace

SavingPane::SavingPane(Preferences& prefs, Services services, QWidget* parent)
    : SettingsPage(tr("Saving"), tr("Where your captures go and what they are called."), parent),
      prefs_(prefs),
      services_(std::move(services)) {
  auto* folder = new SettingsCard(tr("Folder"));
  auto* folderButtons = new QWidget;
  auto* buttonRow = new QHBoxLayout(folderButtons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(6);
  choose_ = new QPushButton(tr("Choose…"), folderButtons);
  connect(choose_, &QAbstractButton::clicked, this, &SavingPane::chooseFolder);
  reveal_ = symbolButton(QStringLiteral("folder"), tr("Show in Folder"), folderButtons);
  // Reads the folder at the click, so it follows a folder chosen after the page was built.
  connect(reveal_, &QAbstractButton::clicked, this, [this] { services_.reveal(prefs_.saveFolder()); });
  buttonRow->addWidget(choose_);
  buttonRow->addWidget(reveal_);
  // The subtitle starts empty because it depends on whether a folder was chosen; refresh sets it.
  folderRow_ = new SettingRow({Glyph::save, std::nullopt, Tint::blue(), tr("Save to"), QString(),
                               tr("Pictavo saves to your desktop folder until you choose another one. The folder "
                                  "is created if it is missing; if a file cannot be written, Pictavo tells you "
                                  "why.")},
                              folderButtons);
  folder->addRow(folderRow_);
  folder->addRow(makeFolderLine());
  addCard(folder);

  auto* names = new SettingsCard(tr("File names"));
  default_ = new QPushButton(tr("Default"));
  default_->setFont(FontCatalog::systemFont(11, FontCatalog::Weight::regular));
  // Only the setting is written. The field, the samples and this button's own visibility follow
  // through refresh.
  connect(default_, &QAbstractButton::clicked, this,
          [this] { prefs_.setFileNameTemplate(FileNamer::defaultTemplate()); });
  names->addRow(new SettingRow(
      {Glyph::text, std::nullopt, Tint::orange(), tr("Name pattern"),
       tr("Click a part to add it. Every name sorts by time."),
       tr("Names never use colons (some file managers can't show them) and never overwrite a file: a second one "
          "gets a number. Captures of a 2× screen end in @2x so apps show them at their real size.")},
      default_));
  names->addRow(makePatternBlock());
  names->addRow(new RowDivider);
  smartNames_ = new ToggleRow(
      {Glyph::captureText, std::nullopt, Tint::indigo(), tr("Smart names"),
       tr("Names files by what is on them: “Rental contract …”, “Tiger …”."),
       tr("Pictavo reads the capture's text on this computer and names the file after its heading, else its "
          "first words, else the app it came from. The file is saved at once and renamed a second later. "
          "Nothing leaves this computer.")},
      bind(prefs, &Preferences::smartNames, &Preferences::setSmartNames));
  names->addRow(smartNames_);
  addCard(names);

  auto* format = new SettingsCard(tr("Format"));
  // Labels and values come from the same list, so segment and format stay matched when a format is
  // added.
  const std::vector<ImageFormat> formats = allCases<ImageFormat>();
  QStringList formatLabels;
  for (const ImageFormat f : formats) formatLabels << displayName(f);
  format_ = new SegmentedPicker(
      formatLabels,
      SegmentedPicker::over(formats, bind(prefs, &Preferences::imageFormat, &Preferences::setImageFormat)));
  format->addRow(new SettingRow(
      {std::nullopt, QStringLiteral("photo"), Tint::cyan(), tr("Image format"),
       tr("PNG keeps every pixel; JPEG and HEIC are smaller; PDF for documents."),
       tr("PNG is best for screenshots of text and interfaces. HEIC is about half the size of PNG with the same "
          "look. JPEG plays everywhere.")},
      format_));
  format->addRow(new RowDivider);
  // The setting says whether to shrink, so the first label, "Sharp @2x", stands for false and "1×"
  // for true. Swapping the labels alone would reverse the choice.
  size_ = new SegmentedPicker(
      {tr("Sharp @2x"), tr("1×")},
      SegmentedPicker::over<bool>({false, true},
                                  bind(prefs, &Preferences::downscaleRetina, &Preferences::setDownscaleRetina)));
  sizeRow_ = new SettingRow({std::nullopt, QStringLiteral("square.resize"), Tint::mint(), tr("Size"), QString(),
                             tr("On a 2× screen every point is two pixels. Sharp files keep them all; 1× files are a "
                                "quarter of the pixels and show at the same size. On a 1× screen both are the same.")},
                            size_);
  format->addRow(sizeRow_);
  addCard(format);

  // Asked before the first refresh, which already puts the name into the samples.
  application_ = services_.runningApplication();
  refresh();
  follow(prefs, [this] { refresh(); });
}

QWidget* SavingPane::makeFolderLine() {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  // The left margin is 14 + 44 = 58, the same as the divider's inset, so this line starts under
  // the row title.
  row->setContentsMargins(underRowTitle);
  row->setSpacing(8);
  auto* icon = new QLabel(line);
  icon->setPixmap(QPixmap::fromImage(SymbolIcon::render(QStringLiteral("folder.fill"), 14, devicePixelRatioF(),
                                                        Tint::blue())));
  row->addWidget(icon);
  folderLine_ = new MiddleElidedLabel(line);
  folderLine_->setFont(FontCatalog::monospacedSystemFont(12, FontCatalog::Weight::regular));
  row->addWidget(folderLine_, 1);
  auto* link = new QPushButton(tr("Use the desktop folder"), line);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setFont(SettingsStyle::caption());
  link->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                          .arg(SettingsStyle::accent(*link).name(QColor::HexArgb)));
  // Stores no value instead of the desktop's path. That way the setting counts as not chosen, and
  // refresh hides this link and returns to the standard subtitle.
  connect(link, &QAbstractButton::clicked, this, [this] { prefs_.setSaveFolderChosen(std::nullopt); });
  systemFolder_ = link;
  row->addWidget(link);
  return line;
}

// The pattern can change in two ways, by typing in the field or by clicking a part below it, and
// both store the field's complete text. The chips start without a name; refresh gives them one.
QWidget* SavingPane::makePatternBlock() {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(underRowTitle);
  column->setSpacing(8);
  pattern_ = new QLineEdit(block);
  pattern_->setFont(FontCatalog::monospacedSystemFont(13, FontCatalog::Weight::regular));
  // Every keystroke is stored; text set by the page itself is not an edit.
  connect(pattern_, &QLineEdit::textEdited, this, [this](const QString& text) { prefs_.setFileNameTemplate(text); });
  column->addWidget(pattern_);
  tokens_ = new FlowTokens(block);
  connect(tokens_, &FlowTokens::chosen, this, [this](const QString& token) {
    // Where the caret is, over what is selected, as typing it would; the field keeps the
    // focus so the next key or part follows on.
    pattern_->insert(token);
    pattern_->setFocus();
    // The whole text is stored, not just the part, because the part may have landed in the middle
    // or replaced a selection.
    prefs_.setFileNameTemplate(pattern_->text());
  });
  column->addWidget(tokens_);
  imageChip_ = new FileChip(QString(), block);
  recordingChip_ = new FileChip(QString(), block);
  column->addWidget(imageChip_);
  column->addWidget(recordingChip_);
  return block;
}

// Brings the whole page up to date from the preferences, whichever setting changed. It runs often,
// also while a pattern is typed, so it uses the cached program name instead of asking the service.
void SavingPane::refresh() {
  // saveFolderChosen tells whether the user picked a folder, while saveFolder gives the one in use
  // either way; the link back to the desktop folder makes sense only in the first case.
  const bool chosen = prefs_.saveFolderChosen().has_value();
  folderRow_->setSubtitle(chosen ? tr("A folder you chose.") : tr("Your desktop folder, as standard."));
  folderLine_->setText(shownFolder(prefs_.saveFolder(), QDir::homePath()));
  systemFolder_->setVisible(chosen);

  const QString pattern = prefs_.fileNameTemplate();
  // Only a change made elsewhere is written back, so typing keeps its cursor.
  if (pattern_->text() != pattern) pattern_->setText(pattern);
  // The button shows only while there is something to reset.
  default_->setVisible(pattern != FileNamer::defaultTemplate());
  // Taken once so that both samples carry the same moment, even when a second passes between them.
  const QDateTime now = QDateTime::currentDateTime();
  // The screen the page is on, as a capture of it would be named.
  const QScreen* shown = screen();
  // Without a screen the scale falls back to 1 and the size to an empty one, so the samples can
  // still be built.
  const double scale = shown ? shown->devicePixelRatio() : 1;
  const QSize points = shown ? shown->geometry().size() : QSize();
  // Qt gives the screen size in device-independent units, so it is multiplied by the scale: 1440 ×
  // 900 at 2 becomes 2880 × 1800. Rounding matters for fractional scales, where 1366 at 1.25 is
  // 1707.5 and becomes 1708. When no other program is running, this program's own name takes its
  // place.
  const SampleSource source{AppInfo::name(), application_.value_or(AppInfo::name()),
                            Size{std::round(points.width() * scale), std::round(points.height() * scale)},
                            scale};
  imageChip_->setName(sample(prefs_, false, now, source));
  recordingChip_->setName(sample(prefs_, true, now, source));

  smartNames_->refresh();
  format_->refresh();
  size_->refresh();
  sizeRow_->setSubtitle(prefs_.downscaleRetina() ? tr("1×: half the pixels, smaller files.")
                                                 : tr("Sharp: every pixel of a 2× screen, named @2x."));
}

// Blocks in the dialog's own event loop until the user answers. Storing the folder is the last
// step, and the page is not touched here.
void SavingPane::chooseFolder() {
  QFileDialog dialog(window(), QString(), prefs_.saveFolder());
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, tr("Use This Folder"));
  activateWindow();
  // Cancelling, or confirming with nothing selected, leaves the stored folder as it was; the check
  // also keeps first() from being called on an empty list.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  // The setter announces only a folder other than the stored one.
  prefs_.setSaveFolderChosen(dialog.selectedFiles().first());
}

// Another program may be running by now and the window may be on another screen. Neither is a
// change of the preferences, so refresh is called directly.
void SavingPane::showEvent(QShowEvent* event) {
  SettingsPage::showEvent(event);
  application_ = services_.runningApplication();
  refresh();
}

// Works only from its arguments, with the time and the screen passed in, so the same input and
// settings give the same name. For a still the suffix follows the scale the file keeps: a 2×
// screen gets "@2x" when the size setting is off, and is treated as scale 1 when it is on.
QString SavingPane::sample(const Preferences& prefs, bool recording, const QDateTime& now,
                           const SampleSource& source) {
  // The values are matched to the fields by position, so their order must follow
  // FileNamer::Context. With smart names on, a fixed example heading takes the place of text that
  // would be read from a capture.
  const FileNamer::Context context{
      now,
      source.application,
      source.pixels,
      recording ? tr("Recording") : QString(),
      source.productName,
      prefs.nextFileCounter(),
      prefs.smartNames() ? std::optional(tr("Rental contract")) : std::nullopt,
  };
  const QString base = prefs.fileNamer().baseName(context, QTimeZone::systemTimeZone());
  if (recording) return base + QStringLiteral(".mp4");
  // As a capture is named: the suffix of the scale it keeps.
  return base + FileNamer::scaleSuffix(prefs.downscaleRetina() ? 1 : source.scale) + QLatin1Char('.') +
         fileExtension(prefs.imageFormat());
}

// With home "/home/me", "/home/me/Pictures" becomes "~/Pictures" and "/home/me" becomes "~".
// "/home/media" shares the prefix, but its next character is "d", so it is returned unchanged.
QString SavingPane::shownFolder(const QString& path, const QString& home) {
  // Every path starts with an empty string, so without the first test an unknown home would turn
  // "/srv" into "~/srv".
  if (home.isEmpty() || !path.startsWith(home)) return path;
  // The length is compared first because at() must not be asked for a position past the end, which
  // is where it would look when the path is the home folder itself.
  if (path.size() == home.size() || path.at(home.size()) == QLatin1Char('/')) {
    return QLatin1Char('~') + path.mid(home.size());
  }
  return path;
}

}  // namespace tovi
