/*
 * Draws a row of text buttons that mirrors an index held in a binding. A click writes the index
 * through the binding and then reads it back, so the buttons show what was really stored. The
 * checked state of the buttons is only a copy, and refresh must run whenever the value changes
 * elsewhere.
 */
#include "Tovi/Settings/SegmentedPicker.h"

#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>

namespace tovi {

namespace {

constexpr int inset = 2;
constexpr qreal radius = 7;

// One segment: its label on the chosen segment's raised face when chosen. Chosen is the
// picker's bound value, never a state of the button's own.
class Segment : public QAbstractButton {
 public:
  Segment(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setFont(FontCatalog::systemFont(12, FontCatalog::Weight::regular));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(font());
    // Leaves 10 pixels on either side of the text and 4 above and below it.
    return {metrics.horizontalAdvance(text()) + 20, metrics.height() + 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    if (isChecked()) {
      // The half pixel taken off each side leaves room for the shadow, which is the same shape
      // moved down by 0.5 and so ends at the bottom edge.
      const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
      // The segment lies 2 inside the picker, so a corner radius of 7 - 2 = 5 keeps both curves
      // concentric.
      painter.fillPath(SettingsStyle::rounded(face.translated(0, 0.5), radius - inset), QColor(0, 0, 0, 30));
      painter.fillPath(SettingsStyle::rounded(face, radius - inset), palette().color(QPalette::Base));
    }
    painter.setPen(SettingsStyle::primary(*this, isChecked() ? 1.0 : 0.8));
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

}  // namespace

SegmentedPicker::SegmentedPicker(const QStringList& labels, Binding<std::optional<int>> chosen,
                                 QWidget* parent)
    : QWidget(parent), chosen_(std::move(chosen)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(inset, inset, inset, inset);
  row->setSpacing(0);
  for (int i = 0; i < labels.size(); ++i) {
    auto* segment = new Segment(labels[i], this);
    connect(segment, &QAbstractButton::clicked, this, [this, i] {
      chosen_.set(i);
      // A checkable button has already toggled itself when clicked arrives. Clicking the chosen
      // segment would therefore uncheck it, and reading the binding again puts the check back.
      refresh();
    });
    segments_.push_back(segment);
    row->addWidget(segment);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  refresh();
}

void SegmentedPicker::refresh() {
  const std::optional<int> index = chosen_.get();
  // Each button is set, so earlier checks are cleared too. An empty index matches none, and
  // neither does a negative one, since -1 becomes a huge unsigned number.
  for (std::size_t i = 0; i < segments_.size(); ++i)
    segments_[i]->setChecked(index && std::size_t(*index) == i);
}

// Reads the buttons and not the binding, so it gives the value as of the last refresh.
std::optional<int> SegmentedPicker::chosen() const {
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (segments_[i]->isChecked()) return int(i);
  }
  return std::nullopt;
}

void SegmentedPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(SettingsStyle::rounded(QRectF(rect()), radius), SettingsStyle::primary(*this, 0.08));
}

}  // namespace tovi
