/*
 * Builds the history window's widgets over one model and keeps them in step with it. Typing,
 * filter clicks and menu choices go to the model, and its signals call the show functions, which
 * read the model afresh and update the widgets. Each show function also runs once while the view
 * is built, since the model may already hold a query, rows or waiting deletions. Closing the
 * window ends the undo time before the owner is told.
 */
#include "Tovi/History/HistoryView.h"

#include "Tovi/History/HistoryCell.h"
#include "Tovi/History/HistoryGrid.h"
#include "Tovi/History/HistoryListModel.h"
#include "Tovi/History/HistoryModel.h"
#include "Tovi/Icons/SymbolIcon.h"
#include "ToviKit/Files/ByteCountFormatter.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace tovi {

namespace {

// The segments in the order they show, with the filter each chooses.
std::array<std::pair<const char*, HistoryStore::Filter>, 3> segments() {
  // A segment's place here is also its button's id, which the click handler, showFilter and
  // filterSegment rely on. The titles are only marked for translation; header() translates them.
  return {{{QT_TRANSLATE_NOOP("tovi::HistoryView", "All"), HistoryStore::Filter::all},
           {QT_TRANSLATE_NOOP("tovi::HistoryView", "Screenshots"), HistoryStore::Filter::screenshots},
           {QT_TRANSLATE_NOOP("tovi::HistoryView", "Recordings"), HistoryStore::Filter::recordings}}};
}

// The faded text of the header's summary and the empty state's lines.
void fade(QWidget* widget, qreal alpha) {
  // Works on the text colour of the moment: 0.6 leaves it at 60 percent opacity.
  QPalette palette = widget->palette();
  QColor colour = palette.color(QPalette::WindowText);
  colour.setAlphaF(float(alpha));
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

HistoryView::HistoryView(HistoryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(header());
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  // Lazy: the grid asks only for the rows it shows, and no row has a widget of its own.
  grid_ = new HistoryGrid(new HistoryCell(model_), this);
  // Makes a right-click arrive as the customContextMenuRequested signal connected below.
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  // A child of the grid, as the cell became in the grid's constructor, so both go with it.
  auto* rows = new HistoryListModel(model_, grid_);
  grid_->setModel(rows);
  // open() takes the row by value: item() refers into the model's rows, which a reload may replace
  // while the capture is being read.
  connect(grid_, &QListView::doubleClicked, this,
          [this, rows](const QModelIndex& index) { model_.open(rows->item(index)); });
  // An item view reports this point in its viewport's coordinates, so it is mapped from there;
  // mapping from the grid would be off by the viewport's margins. A click beyond the cells finds
  // no index and opens no menu.
  connect(grid_, &QWidget::customContextMenuRequested, this, [this, rows](const QPoint& at) {
    const QModelIndex index = grid_->indexAt(at);
    if (index.isValid()) contextMenu(rows->item(index))->popup(grid_->viewport()->mapToGlobal(at));
  });
  // Each cell's excerpt follows the search words.
  connect(&model_, &HistoryModel::queryChanged, grid_->viewport(), qOverload<>(&QWidget::update));

  content_ = new QStackedWidget(this);
  content_->addWidget(grid_);
  content_->addWidget(emptyStateView());
  layout->addWidget(content_, 1);
  layout->addWidget(undoRow());
  // A first load that finds nothing leaves the rows equal and sends no itemsChanged, so
  // loadedChanged is what brings up the empty state. The query counts because the empty state
  // quotes it.
  for (auto changed : {&HistoryModel::itemsChanged, &HistoryModel::loadedChanged, &HistoryModel::queryChanged})
    connect(&model_, changed, this, &HistoryView::showContent);
  showContent();
}

QWidget* HistoryView::header() {
  auto* header = new QWidget(this);
  auto* layout = new QHBoxLayout(header);
  layout->setContentsMargins(headerPadding, headerPadding, headerPadding, headerPadding);
  layout->setSpacing(headerPadding);

  search_ = new QLineEdit(header);
  search_->setPlaceholderText(tr("Search text on your captures"));
  search_->setMaximumWidth(searchMaxWidth);
  search_->setFrame(false);
  search_->setStyleSheet(QStringLiteral("QLineEdit { border-radius: 8px; padding: 7px 10px;"
                                        " background: rgba(128, 128, 128, 0.18); }"));
  search_->addAction(SymbolIcon::image(u"magnifyingglass", 14), QLineEdit::LeadingPosition);
  clear_ = search_->addAction(SymbolIcon::image(u"xmark.circle.fill", 14), QLineEdit::TrailingPosition);
  // The field is not cleared here: the model's queryChanged does it through showQuery.
  connect(clear_, &QAction::triggered, &model_, [this] { model_.setQuery(QString()); });
  search_->setText(model_.query());
  // Each edit is the user's typing: every one schedules the model's reload.
  connect(search_, &QLineEdit::textEdited, &model_, &HistoryModel::setQuery);
  // While the user types, the field already equals the query, and setting it again would send the
  // cursor to the end. setText does not emit textEdited, so a query set elsewhere does not come
  // back as typing.
  auto showQuery = [this] {
    if (search_->text() != model_.query()) search_->setText(model_.query());
    clear_->setVisible(!model_.query().isEmpty());
  };
  connect(&model_, &HistoryModel::queryChanged, search_, showQuery);
  showQuery();
  layout->addWidget(search_, 1);

  filters_ = new QButtonGroup(header);
  filters_->setExclusive(true);
  auto* segmentRow = new QHBoxLayout;
  segmentRow->setSpacing(0);
  // Ids count from 0 in the order of segments(): 0 is All, 2 is Recordings.
  int id = 0;
  for (const auto& [title, filter] : segments()) {
    auto* button = new QToolButton(header);
    button->setText(tr(title));
    button->setCheckable(true);
    filters_->addButton(button, id++);
    segmentRow->addWidget(button);
  }
  // Choosing the filter that is already chosen reloads too.
  connect(filters_, &QButtonGroup::idClicked, &model_,
          [this](int index) { model_.setFilter(segments()[std::size_t(index)].second); });
  // Checking a button from code emits no idClicked, so showing the filter does not set it again.
  connect(&model_, &HistoryModel::filterChanged, this, &HistoryView::showFilter);
  showFilter();
  layout->addLayout(segmentRow);
  layout->addStretch(1);

  summary_ = new QLabel(header);
  fade(summary_, 0.6);
  // A reload announces its rows before its total, so the summary may be written twice, the second
  // time with both new.
  connect(&model_, &HistoryModel::itemsChanged, this, &HistoryView::showSummary);
  connect(&model_, &HistoryModel::totalBytesChanged, this, &HistoryView::showSummary);
  showSummary();
  layout->addWidget(summary_);
  return header;
}

QWidget* HistoryView::undoRow() {
  undoBar_ = new QWidget(this);
  // A plain child widget paints no background of its own, and the role set next would not show.
  undoBar_->setAutoFillBackground(true);
  undoBar_->setBackgroundRole(QPalette::AlternateBase);
  auto* layout = new QHBoxLayout(undoBar_);
  layout->setContentsMargins(headerPadding, 8, headerPadding, 8);
  undoText_ = new QLabel(undoBar_);
  layout->addWidget(undoText_, 1);
  undoButton_ = new QPushButton(tr("Undo"), undoBar_);
  connect(undoButton_, &QPushButton::clicked, &model_, &HistoryModel::undoDelete);
  layout->addWidget(undoButton_);
  connect(&model_, &HistoryModel::deletedChanged, this, &HistoryView::showUndo);
  // With nothing deleted yet this hides the bar from the start.
  showUndo();
  return undoBar_;
}

// The labels stay blank until showContent has a state to fill them with. The stretches above and
// below keep them in the middle.
QWidget* HistoryView::emptyStateView() {
  empty_ = new QWidget(this);
  auto* layout = new QVBoxLayout(empty_);
  layout->setSpacing(10);
  layout->addStretch(1);
  emptySymbol_ = new QLabel(empty_);
  emptyTitle_ = new QLabel(empty_);
  QFont title = emptyTitle_->font();
  title.setPointSizeF(title.pointSizeF() * 1.4);
  emptyTitle_->setFont(title);
  emptyMessage_ = new QLabel(empty_);
  fade(emptyMessage_, 0.6);
  for (QLabel* label : {emptySymbol_, emptyTitle_, emptyMessage_}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  layout->addStretch(1);
  return empty_;
}

// Null for an index outside 0 to 2.
QAbstractButton* HistoryView::filterSegment(int index) const { return filters_->button(index); }

std::optional<HistoryView::EmptyState> HistoryView::emptyState() const {
  // Before the first load the grid shows, though bare, so the window does not claim an empty
  // history it has not yet asked about. Without a store that lasts.
  if (!model_.loaded() || !model_.items().empty()) return std::nullopt;
  if (model_.query().isEmpty())
    return EmptyState{QStringLiteral("photo.on.rectangle.angled"), tr("No captures yet"),
                      tr("Your screenshots and recordings appear here. Text on them is searchable.")};
  return EmptyState{QStringLiteral("text.magnifyingglass"), tr("Nothing matches “%1”").arg(model_.query()),
                    tr("Search finds any text that was on a capture, and app names.")};
}

// Returns the menu unshown; the caller pops it up.
QMenu* HistoryView::contextMenu(const HistoryItem& row) {
  auto* menu = new QMenu(this);
  // A menu is made for each request and would otherwise pile up as a child of the view until the
  // window goes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool video = isVideo(row.kind);
  // The menu's actions run after it has closed, on a row that may have left the list since.
  menu->addAction(video ? tr("Open") : tr("Edit"), this, [this, row] { model_.open(row); });
  menu->addAction(tr("Copy"), this, [this, row] { model_.copy(row); });
  menu->addAction(tr("Save As…"), this, [this, row] { model_.saveAs(row, window()); });
  // The model's pin() does nothing for a recording, so the entry is left out rather than shown
  // without effect.
  if (!video) {
    menu->addAction(tr("Pin to Screen"), this, [this, row] { model_.pin(row); });
    menu->addAction(tr("Copy Text"), this, [this, row] { model_.copyText(row); });
  }
  menu->addAction(tr("Show in Folder"), this, [this, row] { model_.reveal(row); });
  menu->addSeparator();
  menu->addAction(tr("Delete"), this, [this, row] { model_.deleteItem(row); });
  return menu;
}

QString HistoryView::summaryText(qsizetype rows, qint64 totalBytes) {
  return tr("%1 items · %2").arg(rows).arg(ByteCountFormatter::file(totalBytes));
}

// The group is exclusive, so checking one button unchecks the one before.
void HistoryView::showFilter() {
  const auto all = segments();
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].second == model_.filter()) filters_->button(int(i))->setChecked(true);
}

// The count is of the rows shown, the size of the whole history: a search that finds 3 rows still
// shows the full size. After a deletion the count drops at once, the size only with a later
// reload.
void HistoryView::showSummary() { summary_->setText(summaryText(qsizetype(model_.items().size()), model_.totalBytes())); }

void HistoryView::showContent() {
  const std::optional<EmptyState> state = emptyState();
  // The labels are filled before the page is switched, so an old message never shows; with rows to
  // show they keep their last text, unseen.
  if (state) {
    emptySymbol_->setPixmap(QPixmap::fromImage(SymbolIcon::render(state->symbol, 40, devicePixelRatioF(),
                                                                  QColor(128, 128, 128))));
    emptyTitle_->setText(state->title);
    emptyMessage_->setText(state->message);
  }
  content_->setCurrentWidget(state ? empty_ : static_cast<QWidget*>(grid_));
}

void HistoryView::showUndo() {
  const std::size_t count = model_.deleted().size();
  // One waiting row reads "Capture deleted", three read "3 captures deleted". Undoing or finishing
  // empties the list and so hides the bar.
  undoText_->setText(count == 1 ? tr("Capture deleted") : tr("%1 captures deleted").arg(count));
  undoBar_->setVisible(count > 0);
}

void HistoryView::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A window that stays open keeps its undo time running.
  if (!event->isAccepted()) return;
  // Undo goes with the window.
  model_.finishDeletions();
  // Optional, and called last: the waiting deletions are already handed to the history, and
  // nothing here touches the view afterwards.
  if (onClose) onClose();
}

void HistoryView::showEvent(QShowEvent* event) {
  // Runs at every showing, so a window opened again takes typing in the search field at once.
  QWidget::showEvent(event);
  search_->setFocus();
}

}  // namespace tovi
