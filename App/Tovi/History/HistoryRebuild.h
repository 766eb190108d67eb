#pragma once

#include "ToviKit/History/HistoryItem.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

// The captures in a history's month folders that no row lists (their database was lost or
// damaged), as the rows to file them under again. Any thread.
namespace tovi::HistoryRebuild {

// The pictures and videos named "<UUID>.<extension>" in the "YYYY-MM" folders of `folder`
// whose names (relative to the folder) `filed` lacks and that were last written before
// `before` (a capture being filed now is not taken), oldest first. Each row is dated from
// its file, sized from the picture's header (a video from its thumbnail's), of kind area
// for a picture, recording for a video and gif for a GIF (whose "<UUID>.mp4" twin is part
// of it), with its thumbnail's name, whether that exists or not, and no text.
std::vector<HistoryItem> unlisted(const QString& folder, const QStringList& filed, const QDateTime& before);

}  // namespace tovi::HistoryRebuild
