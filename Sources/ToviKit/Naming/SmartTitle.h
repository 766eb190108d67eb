#pragma once

#include "ToviKit/Text/TextRecognizer.h"

#include <QFuture>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Titles for saved files, worked out from what a capture shows. So far these are hooks
// that do nothing until the on-device recognition behind them is wired in; replaceable,
// so callers can be observed.
namespace tovi::SmartTitle {

// Readies the language model behind smart names in the background and returns at once;
// never fails.
inline std::function<void()> prewarm = [] {};

// A short title, clean enough for a file name, for a capture's picture, made off the
// GUI thread from its content, the captured application's name and, when the caller has
// them, the lines already recognised on it; `useModel` allows the language model. The
// future holds none when no title could be made; it never fails.
using TitleFunction = std::function<QFuture<std::optional<QString>>(
    const QImage& picture, const std::optional<QString>& app,
    const std::optional<std::vector<TextRecognizer::Line>>& lines, bool useModel)>;
inline TitleFunction title = [](const QImage&, const std::optional<QString>&,
                                const std::optional<std::vector<TextRecognizer::Line>>&,
                                bool) { return QtFuture::makeReadyFuture(std::optional<QString>()); };

}  // namespace tovi::SmartTitle
