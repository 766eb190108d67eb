#pragma once

#include <QString>

#include <optional>

namespace tovi {

class ToastView;

// The application's one transient message: a small panel at the top centre of the main
// screen with a symbol, a title and an optional detail line, shown for as long as the
// caller says and then faded out. It never takes focus and lets clicks through. A new
// toast replaces the one showing at once. Features do not call it: they tell the Notifier
// they are handed, and the application's notifier shows the toast here. Main thread only.
//
//   Toast::show(tr("Copied to the clipboard"), std::nullopt, QStringLiteral("doc.on.clipboard.fill"), 1.8);
namespace Toast {

// Shows a toast for `seconds` on the current clock (none at all when not positive: it
// fades out at once). Texts are shown as given; `symbol` names one of our symbols
// (SymbolIcon), and an unknown name shows no image.
void show(const QString& title, const std::optional<QString>& detail, const QString& symbol, double seconds);
// Fades out the toast showing `title` at once, for work that ended before the toast
// saying it runs was due to go; another toast showing is left alone.
void hide(const QString& title);

// The panel of the latest toast while it is on the screen (fading out included); null
// otherwise.
ToastView* panel();

// Points between the top of the screen's available area and the toast.
inline constexpr int topOffset = 24;

}  // namespace Toast

}  // namespace tovi
