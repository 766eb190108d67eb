#pragma once

#include "Tovi/Settings/Binding.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

class QAbstractButton;

namespace tovi {

// A row of labelled segments of which at most one is chosen, at its natural size, for a
// setting with a few fixed values. The bound index says which segment shows the setting;
// none, for a stored value no segment has, chooses none and changes nothing.
//
//   new SegmentedPicker({"5 s", "Never"}, SegmentedPicker::over<qint64>({5, 0}, seconds));
class SegmentedPicker : public QWidget {
  Q_OBJECT

 public:
  SegmentedPicker(const QStringList& labels, Binding<std::optional<int>> chosen, QWidget* parent = nullptr);

  // Binds the segments to `values` in order: the segment of the value `value` holds, and
  // a choice stores its segment's value.
  template <typename T>
  static Binding<std::optional<int>> over(std::vector<T> values, Binding<T> value) {
    return {[values, get = value.get]() -> std::optional<int> {
              const T current = get();
              for (std::size_t i = 0; i < values.size(); ++i) {
                if (values[i] == current) return int(i);
              }
              return std::nullopt;
            },
            [values, set = value.set](std::optional<int> index) {
              if (index && *index >= 0 && std::size_t(*index) < values.size())
                set(values[std::size_t(*index)]);
            }};
  }

  // Shows the bound value again (after it changed elsewhere).
  void refresh();

  QAbstractButton* segment(int index) const { return segments_.at(std::size_t(index)); }
  int count() const { return int(segments_.size()); }
  // The segment shown chosen, none when none is.
  std::optional<int> chosen() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Binding<std::optional<int>> chosen_;
  std::vector<QAbstractButton*> segments_;
};

}  // namespace tovi
