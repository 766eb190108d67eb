#include "Tovi/History/HistoryGrid.h"

#include "Tovi/History/HistoryCell.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace tovi {

HistoryGrid::HistoryGrid(HistoryCell* cell, QWidget* parent) : QListView(parent), cell_(cell) {
  setViewMode(QListView::IconMode);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setWrapping(true);
  setUniformItemSizes(true);
  setSpacing(0);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setSelectionMode(QAbstractItemView::NoSelection);
  // The cell under the pointer draws its hover border.
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  viewport()->setAutoFillBackground(false);
  cell_->setParent(this);
  setItemDelegate(cell_);
  layOut();
}

HistoryGrid::Columns HistoryGrid::columns(int width) {
  const int available = std::max(0, width - 2 * padding);
  const int count = std::max(1, (available + columnSpacing) / (columnMinWidth + columnSpacing));
  const int column = std::min(columnMaxWidth, (available - (count - 1) * columnSpacing) / count);
  const int used = count * column + (count - 1) * columnSpacing;
  return {count, column, (available - used) / 2};
}

void HistoryGrid::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  layOut();
}

void HistoryGrid::layOut() {
  // The scroll bar is always there, so the viewport's width is known before the margins.
  const int viewport = width() - verticalScrollBar()->sizeHint().width();
  if (viewport == laidOutWidth_) return;
  laidOutWidth_ = viewport;
  // The view lays its cells edge to edge; each cell keeps half the gaps around itself, and
  // the viewport's margins take the rest of the padding and the centring.
  const Columns fit = columns(viewport);
  const QSize half(columnSpacing / 2, rowSpacing / 2);
  setViewportMargins(padding - half.width() + fit.inset, padding - half.height(), 0, padding - half.height());
  cell_->setLayout(fit.width, half);
  doItemsLayout();
}

}  // namespace tovi
