/*
 * Joins a sidebar list to a panel holding one page at a time, with the model as the single record
 * of which page that is. A click in the list only sets the model's tab; the model's signal then
 * makes showPage select the row and replace the page. Selection changes made by the code are kept
 * silent so that this path does not loop. A button under the list opens a confirmation, and only
 * its reset choice restores the defaults.
 */
#include "Tovi/Settings/SettingsView.h"

#include "Tovi/Common/Preferences.h"
#include "Tovi/Common/StandardKeys.h"
#include "Tovi/Settings/SettingsModel.h"
#include "Tovi/Widgets/RowIcon.h"
#include "Tovi/Widgets/SettingsStyle.h"
#include "ToviKit/Imaging/FontCatalog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tovi {

namespace {

constexpr qreal sidebarIconScale = 0.86;

// A row icon drawn at a scale about its centre, keeping the room of the full icon.
class ScaledIcon : public QWidget {
 public:
  // Takes the icon over as a hidden child, so it never paints itself and appears only through
  // render. The icon must already have its final size, since that size is copied here.
  ScaledIcon(RowIcon* icon, qreal scale, QWidget* parent) : QWidget(parent), icon_(icon), scale_(scale) {
    icon_->setParent(this);
    icon_->hide();
    setFixedSize(icon_->size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin before scaling, and back afterwards, keeps it in place. At a
    // scale of 0.86 a point 10 pixels from the centre lands 8.6 from it.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);
    // Passing only DrawChildren leaves out the icon's window background, so the list's selection
    // colour is not covered.
    icon_->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  }

 private:
  RowIcon* icon_;
  qreal scale_;
};

QWidget* sidebarRow(SettingsTab tab, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 1, 8, 1);
  layout->setSpacing(10);
  layout->addWidget(new ScaledIcon(makeIcon(tab, row), sidebarIconScale, row), 0, Qt::AlignVCenter);
  auto* label = new QLabel(title(tab), row);
  label->setFont(FontCatalog::systemFont(13, FontCatalog::Weight::regular));
  layout->addWidget(label, 1, Qt::AlignVCenter);
  return row;
}

}  // namespace

SettingsView::SettingsView(SettingsModel& model, Services services, QWidget* parent)
    : QWidget(parent), model_(model), services_(std::move(services)) {
  // The sidebar and the narrowest page need 210 + 520 = 730, so the minimum width of 760 fits
  // both.
  setMinimumSize(minimumSize);
  auto* split = new QHBoxLayout(this);
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(0);
  // The sidebar has to exist before the first showPage, which selects a row in it.
  split->addWidget(makeSidebar());

  auto* detail = new QWidget(this);
  detail->setMinimumWidth(detailMinimumWidth);
  detail_ = new QVBoxLayout(detail);
  detail_->setContentsMargins(0, 0, 0, 0);
  split->addWidget(detail, 1);

  connect(&model_, &SettingsModel::tabChanged, this, &SettingsView::showPage);
  // Nothing has been signalled yet, so the first page is shown by a direct call.
  showPage(model_.tab());
}

QWidget* SettingsView::makeSidebar() {
  auto* sidebar = new QWidget(this);
  sidebar->setFixedWidth(sidebarWidth);
  sidebar->setAutoFillBackground(true);
  QPalette palette = sidebar->palette();
  // A factor of 104 divides the brightness by 1.04, which makes the sidebar slightly darker than
  // the window.
  palette.setColor(QPalette::Window, palette.color(QPalette::Window).darker(104));
  sidebar->setPalette(palette);

  auto* column = new QVBoxLayout(sidebar);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  sidebar_ = new QListWidget(sidebar);
  sidebar_->setFrameShape(QFrame::NoFrame);
  sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
  sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  sidebar_->setSpacing(1);
  // The page shown is marked the same whether or not the window is active (a dialog in
  // front included).
  QColor selection = SettingsStyle::accent(*sidebar_);
  selection.setAlphaF(0.2f);
  // The HexArgb form keeps the opacity in the colour's name: 0.2 of 255 is 51, written as 33 in
  // front of the red, green and blue digits.
  sidebar_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding: 10px 8px; }"
                                         "QListWidget::item { border: none; border-radius: 6px; }"
                                         "QListWidget::item:selected { background: %1; }")
                              .arg(selection.name(QColor::HexArgb)));
  // The rows must come in the order of the enum's values, because showPage uses the value as the
  // row number: capture is 3 and has to be the fourth row.
  for (const SettingsTab tab : allCases<SettingsTab>()) {
    auto* item = new QListWidgetItem(sidebar_);
    // The raw value kept here is what selectionChanged turns back into a tab.
    item->setData(Qt::UserRole, rawValue(tab));
    QWidget* row = sidebarRow(tab, sidebar_);
    // The list takes an item's height from this hint and not from the widget placed on it, so the
    // row's own height is passed on with 4 pixels to spare.
    item->setSizeHint(QSize(0, row->sizeHint().height() + 4));
    sidebar_->setItemWidget(item, row);
  }
  connect(sidebar_, &QListWidget::itemSelectionChanged, this, &SettingsView::selectionChanged);
  column->addWidget(sidebar_, 1);

  auto* reset = new QPushButton(tr("Reset to Defaults…"), sidebar);
  reset->setFlat(true);
  reset->setFont(SettingsStyle::caption());
  reset->setCursor(Qt::PointingHandCursor);
  reset->setStyleSheet(QStringLiteral("QPushButton { border: none; color: %1; }")
                           .arg(SettingsStyle::secondary(*reset).name(QColor::HexArgb)));
  connect(reset, &QPushButton::clicked, this, &SettingsView::confirmReset);
  resetButton_ = reset;
  auto* resetRow = new QHBoxLayout;
  resetRow->setContentsMargins(12, 12, 12, 12);
  resetRow->addWidget(reset, 0, Qt::AlignHCenter);
  column->addLayout(resetRow);
  return sidebar;
}

QMessageBox* SettingsView::resetConfirmation() const { return confirmation_; }

void SettingsView::showPage(SettingsTab tab) {
  {
    // The selection follows the model, whoever changed it.
    const QSignalBlocker quiet(sidebar_);
    // Signals are blocked here, so selecting the row does not call selectionChanged and set the
    // model again.
    sidebar_->setCurrentRow(int(tab), QItemSelectionModel::ClearAndSelect);
  }
  // Page state such as the login switch is read again each time a page is shown.
  delete page_;
  // The function must be set and must return a widget, as the next lines use the result directly.
  // The old page is already gone at this point, so the two never exist side by side.
  page_ = services_.page(tab);
  page_->setParent(this);
  detail_->addWidget(page_);
  // Changing a widget's parent hides it, so it has to be shown explicitly.
  page_->show();
}

// Does not show the page itself. Setting the model emits tabChanged, which leads to showPage;
// choosing the current tab again emits nothing and keeps the page.
void SettingsView::selectionChanged() {
  const QList<QListWidgetItem*> selected = sidebar_->selectedItems();
  if (selected.isEmpty()) {
    // A click beside the rows leaves the page as it is.
    const QSignalBlocker quiet(sidebar_);
    // Only the highlight is restored. The model has not changed, so the page is not rebuilt and
    // keeps its state.
    sidebar_->setCurrentRow(int(model_.tab()), QItemSelectionModel::ClearAndSelect);
    return;
  }
  if (const auto tab = fromRawValue<SettingsTab>(selected.first()->data(Qt::UserRole).toString())) {
    model_.setTab(*tab);
  }
}

void SettingsView::confirmReset() {
  // One confirmation at a time: further clicks do nothing while a box is open.
  if (confirmation_) return;
  auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(), tr("Reset every setting to its default?"),
                              QMessageBox::Cancel, this);
  box->setInformativeText(
      tr("Shortcuts, saving, thumbnails, recording and the editor go back to how Pictavo "
         "comes. Your history and saved files stay."));
  QPushButton* resetChoice = box->addButton(tr("Reset"), QMessageBox::DestructiveRole);
  // Pressing Enter cancels, so a reset takes a deliberate choice.
  box->setDefaultButton(QMessageBox::Cancel);
  // The box deletes itself once closed, which clears the guarded pointer and lets the next click
  // open a new one.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Any button other than the reset one leaves the settings alone.
  connect(box, &QMessageBox::buttonClicked, this, [this, resetChoice](QAbstractButton* clicked) {
    if (clicked == resetChoice) reset();
  });
  confirmation_ = box;
  // Returns at once without waiting for an answer, which arrives through buttonClicked.
  box->open();
}

// Acts without asking, since the question belongs to confirmReset. Both services must be set, and
// the page shown is not rebuilt here.
void SettingsView::reset() {
  services_.preferences->resetToDefaults();
  services_.standardKeys->apply(true);
}

}  // namespace tovi
