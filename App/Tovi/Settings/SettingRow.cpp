/*
 * Builds a settings row from its content and times the information box that opens under the
 * subtitle. Enter, leave and hide events all end in hoverChanged, which cancels any waiting reveal
 * and, for a row with a detail, starts a new wait when the pointer arrives. The wait is a
 * coroutine that can outlast the row, so it is tied to the row by a stop token and a guarded
 * pointer.
 */
#include "Tovi/Settings/SettingRow.h"

#include "Platform/Async.h"
#include "Tovi/Settings/DetailReveal.h"
#include "Tovi/Widgets/RowIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tovi {

namespace {

// The arguments are taken by value because the coroutine keeps using them after its caller has
// returned.
QCoro::Task<> revealLater(QPointer<SettingRow> row, std::stop_token stop, std::function<void()> reveal) {
  co_await Async::sleep(SettingRow::revealDelay, stop);
  // The reveal function captures the bare row, so the row must be known to exist before it is
  // called. The token is tested again because the pointer may have left during the sleep.
  if (row && !stop.stop_requested()) reveal();
}

}  // namespace

SettingRow::SettingRow(RowContent content, QWidget* trailing, QWidget* parent)
    : QWidget(parent), content_(std::move(content)) {
  setAttribute(Qt::WA_Hover);
  // The tooltip is the detail when there is one, so setSubtitle changes it only for rows without a
  // detail.
  setToolTip(content_.detail.value_or(content_.subtitle));

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 11, 14, 11);
  row->setSpacing(14);
  row->setAlignment(Qt::AlignTop);

  auto* iconColumn = new QVBoxLayout;
  iconColumn->setContentsMargins(0, 1, 0, 0);
  iconColumn->addWidget(new RowIcon(content_.glyph, content_.symbol, content_.tint, this));
  iconColumn->addStretch();
  row->addLayout(iconColumn);

  // The gap above the information box comes with the box (DetailReveal::gapAbove).
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(SettingsStyle::label(content_.title, FontCatalog::systemFont(13, FontCatalog::Weight::semibold),
                             SettingsStyle::primary(*this), this));
  texts->addSpacing(DetailReveal::gapAbove);
  subtitle_ = SettingsStyle::label(content_.subtitle, FontCatalog::systemFont(12, FontCatalog::Weight::regular),
                                   SettingsStyle::secondary(*this), this);
  texts->addWidget(subtitle_);
  if (content_.detail) {
    detail_ = new DetailReveal(*content_.detail, content_.tint, this);
    texts->addWidget(detail_);
  }
  texts->addStretch();
  row->addLayout(texts, 1);

  if (trailing) row->addWidget(trailing, 0, Qt::AlignTop);
}

SettingRow::~SettingRow() { pending_.request_stop(); }

void SettingRow::setSubtitle(const QString& subtitle) {
  content_.subtitle = subtitle;
  subtitle_->setText(subtitle);
  setToolTip(content_.detail.value_or(content_.subtitle));
}

void SettingRow::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  // The window system may still report the pointer over a row that has gone.
  if (isVisible()) hoverChanged(true);
}

void SettingRow::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hoverChanged(false);
}

void SettingRow::hideEvent(QHideEvent* event) {
  // A row starts afresh each time it comes on screen.
  QWidget::hideEvent(event);
  // Cancels a waiting reveal as well, so that the box does not open on a hidden row.
  hoverChanged(false);
  if (detail_) detail_->reset();
}

// Only the repaint depends on a real change of state. The rest runs on every call, so a repeated
// enter starts the delay again.
void SettingRow::hoverChanged(bool hovering) {
  if (hovering_ != hovering) {
    hovering_ = hovering;
    update();
  }
  // If the pointer enters at 0 ms, leaves at 400 and returns at 500, the first wait would fire at
  // 650. Stopping it here means the box opens no earlier than 1150.
  pending_.request_stop();
  if (!hovering || !content_.detail) {
    setDetailShown(false);
    return;
  }
  // A stopped source stays stopped, so each wait needs a new one. The old coroutine still holds a
  // token of the old source.
  pending_ = std::stop_source();
  revealLater(this, pending_.get_token(), [this] { setDetailShown(true); });
}

void SettingRow::setDetailShown(bool shown) {
  showDetail_ = shown;
  if (detail_) detail_->setShown(shown);
}

void SettingRow::paintEvent(QPaintEvent*) {
  if (!hovering_) return;
  QPainter painter(this);
  painter.fillRect(rect(), SettingsStyle::primary(*this, 0.035));
}

}  // namespace tovi
