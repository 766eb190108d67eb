#pragma once

#include <QListView>

namespace tovi {

class HistoryCell;

// The history window's scrolling grid of cells: as many columns as fit the viewport at
// their narrowest, spread up to their widest and centred, with padding around them and
// gaps between columns and rows. Lazy: it asks only for the rows it shows.
class HistoryGrid : public QListView {
  Q_OBJECT

 public:
  HistoryGrid(HistoryCell* cell, QWidget* parent = nullptr);

  // The columns for a viewport `width` wide; `inset` is what centring adds beyond the
  // padding on each side.
  struct Columns {
    int count = 1;
    int width = 0;
    int inset = 0;

    friend bool operator==(const Columns&, const Columns&) = default;
  };
  static Columns columns(int width);

  static constexpr int padding = 16;
  static constexpr int columnSpacing = 16;
  static constexpr int rowSpacing = 18;
  static constexpr int columnMinWidth = 210;
  static constexpr int columnMaxWidth = 280;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layOut();

  HistoryCell* cell_;
  int laidOutWidth_ = -1;
};

}  // namespace tovi
