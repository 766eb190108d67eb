/*
 * Builds three cards of recording settings whose controls are bound straight to the preferences.
 * Switches are collected in rows_ so that refresh can reread them in one loop, together with the
 * two segmented pickers. The microphone picker works differently: its list is rebuilt from the
 * attached devices on every show event, and its selection is then restored from the stored
 * identifier. The constructor creates all widgets before the first refresh, because refresh uses
 * them without null checks.
 */
#include "Tovi/Settings/RecordingPane.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Settings/RowDivider.h"
#include "Tovi/Settings/SegmentedPicker.h"
#include "Tovi/Settings/SettingsCard.h"
#include "Tovi/Settings/Tint.h"
#include "Tovi/Settings/ToggleRow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace tovi {

RecordingPane::RecordingPane(Preferences& prefs, Services services, QWidget* parent)
    : SettingsPage(tr("Recording"), tr("Video and GIFs of the screen."), parent),
      prefs_(prefs),
      services_(std::move(services)) {
  // Each switch goes both into its card and into rows_. The order of the calls below is therefore
  // the order rows() hands out, and a switch added without this helper would be missed by refresh.
  const auto addRow = [this](SettingsCard& card, RowContent content, Binding<bool> isOn) {
    rows_.push_back(new ToggleRow(std::move(content), std::move(isOn)));
    card.addDividedRow(rows_.back());
  };

  auto* recording = new SettingsCard(tr("Recording"));
  // Labels and values are separate lists matched by position, so a new format needs an entry at
  // the same place in both.
  format_ = new SegmentedPicker({tr("Video"), tr("GIF")},
                                SegmentedPicker::over<VideoFormat>(
                                    {VideoFormat::mp4, VideoFormat::gif},
                                    bind(prefs, &Preferences::recordFormat, &Preferences::setRecordFormat)));
  recording->addDividedRow(new SettingRow({Glyph::record, std::nullopt, Tint::red(), tr("Format"),
                                           tr("Video with sound, or a GIF that plays anywhere."),
                                           tr("A GIF has no sound and is bigger for long recordings. Every "
                                              "recording can also be saved as a small copy "
                                              "for messengers.")},
                                          format_));
  // The binding carries the frame rate itself, 30 or 60, not the index of the segment.
  frameRate_ = new SegmentedPicker(
      {tr("30"), tr("60")}, SegmentedPicker::over<qint64>(
                                {30, 60}, bind(prefs, &Preferences::recordFPS, &Preferences::setRecordFPS)));
  recording->addDividedRow(
      new SettingRow({std::nullopt, QStringLiteral("speedometer"), Tint::orange(), tr("Frame rate"),
                      tr("60 is smoother; 30 makes smaller files."), std::nullopt},
                     frameRate_));
  addRow(*recording,
         {Glyph::timer, std::nullopt, Tint::yellow(), tr("Count down"),
          tr("3 seconds to get ready before it starts."), std::nullopt},
         bind(prefs, &Preferences::recordCountdown, &Preferences::setRecordCountdown));
  addCard(recording);

  auto* show = new SettingsCard(tr("Show"));
  addRow(*show,
         {std::nullopt, QStringLiteral("cursorarrow"), Tint::gray(), tr("The pointer"),
          tr("The mouse pointer is in the video."), std::nullopt},
         bind(prefs, &Preferences::recordShowCursor, &Preferences::setRecordShowCursor));
  addRow(*show,
         {std::nullopt, QStringLiteral("cursorarrow.click.2"), Tint::blue(), tr("Clicks"),
          tr("A ring where you click."), std::nullopt},
         bind(prefs, &Preferences::recordShowClicks, &Preferences::setRecordShowClicks));
  addRow(*show,
         {std::nullopt, QStringLiteral("keyboard"), Tint::indigo(), tr("Keystrokes"),
          tr("The keys you press appear at the bottom."),
          tr("X11 asks no permission for this and cannot tell a password field: keys typed into one show "
             "too.")},
         bind(prefs, &Preferences::recordShowKeys, &Preferences::setRecordShowKeys));
  addCard(show);

  auto* sound = new SettingsCard(tr("Sound"));
  addRow(*sound,
         {std::nullopt, QStringLiteral("speaker.wave.2.fill"), Tint::pink(), tr("Computer audio"),
          tr("What this computer plays: videos, calls, apps."), std::nullopt},
         bind(prefs, &Preferences::recordSystemAudio, &Preferences::setRecordSystemAudio));
  addRow(*sound,
         {std::nullopt, QStringLiteral("mic.fill"), Tint::red(), tr("Microphone"),
          tr("Your voice over the recording."), std::nullopt},
         bind(prefs, &Preferences::recordMicrophone, &Preferences::setRecordMicrophone));
  // Added without a divider, so the line reads as part of the Microphone switch above it. It has
  // to be in place before listMicrophones runs below, which fills the picker made here.
  sound->addRow(makeMicrophoneLine());
  addCard(sound);

  // The inputs are asked for only when the page comes on screen.
  listMicrophones({});
  follow(prefs, [this] { refresh(); });
}

// Creates the label and the picker but leaves the picker empty; listMicrophones fills it and
// refresh decides whether the line shows.
QWidget* RecordingPane::makeMicrophoneLine() {
  microphoneLine_ = new QWidget;
  auto* row = new QHBoxLayout(microphoneLine_);
  // The divider's inset of 58 puts the label under the row titles instead of under their icons.
  row->setContentsMargins(RowDivider::leadingInset, 0, 14, 12);
  row->setSpacing(8);
  auto* label = new QLabel(tr("Microphone"), microphoneLine_);
  microphone_ = new QComboBox(microphoneLine_);
  // The combo box has no text of its own that says what it chooses, so screen readers get the
  // label's wording.
  microphone_->setAccessibleName(label->text());
  label->setBuddy(microphone_);
  // Only a choice of the user is stored: the default is no identifier at all.
  connect(microphone_, &QComboBox::activated, this, [this](int index) {
    // The "System default" entry carries an empty identifier, which is stored as no value. The
    // value_or in refresh turns it back, so both places must agree on this.
    const QString id = microphone_->itemData(index).toString();
    prefs_.setRecordMicrophoneID(id.isEmpty() ? std::nullopt : std::optional(id));
  });
  row->addWidget(label);
  // The stretch gives the picker the width the label leaves over, which helps with long device
  // names.
  row->addWidget(microphone_, 1);
  return microphoneLine_;
}

// Also runs when the window system shows the window again, for example after it was minimised, so
// the device list may be rebuilt while the page stays selected.
void RecordingPane::showEvent(QShowEvent* event) {
  SettingsPage::showEvent(event);
  // A microphone plugged in since shows the next time the page comes on screen.
  listMicrophones(services_.microphones());
}

void RecordingPane::listMicrophones(const std::vector<Microphones::Device>& devices) {
  // Clearing drops the selection too, which is why refresh has to follow. Neither step emits
  // activated, so rebuilding the list never overwrites the stored input.
  microphone_->clear();
  microphone_->addItem(tr("System default"), QString());
  for (const Microphones::Device& device : devices) microphone_->addItem(device.name, device.id);
  refresh();
}

// Copies the stored settings into the controls and can run any number of times. With an identifier
// stored but only "System default" listed, as before the first show, findData gives -1 and the
// picker is blank until the device turns up in the list.
void RecordingPane::refresh() {
  format_->refresh();
  frameRate_->refresh();
  for (ToggleRow* row : rows_) row->refresh();
  // Qt opens a widget without a parent as a window of its own when it is made visible, so the line
  // belongs in its card before this runs.
  microphoneLine_->setVisible(prefs_.recordMicrophone());
  // A stored input that is not attached chooses no entry and stays stored.
  microphone_->setCurrentIndex(microphone_->findData(prefs_.recordMicrophoneID().value_or(QString())));
}

}  // namespace tovi
