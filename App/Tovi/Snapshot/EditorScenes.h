#pragma once

#include "Tovi/Snapshot/Measurements.h"
#include "ToviKit/Annotation/Annotation.h"
#include "ToviKit/Model/Rect.h"

#include <QSize>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

class QWidget;

namespace tovi {

class EditorController;
class QuickAccessController;
class WindowSnapshots;

// The snapshot mode's pictures of the editor: the demo marks on the mail (plain, one
// selected, on a background, being cropped), the mail with its sensitive data hidden, the
// five text styles with the text bar, and hand-drawn ink before and after the smart pen
// finished it. Each editor a scene opens is closed by that scene. Main thread only.
namespace EditorScenes {

// The crop being drawn over a picture of `pixels`: two thirds of its width and half its
// height at the origin, each rounded down.
Rect cropDraft(QSize pixels);

// Five text marks, one for each font, under one another, in pixels of a picture of `scale`
// pixels per point.
std::vector<Annotation> textSamples(double scale);

// A mark's kind as the smart pen left it: the kind's name, "pen(smoothed)" for a stroke
// that stayed a pen stroke.
QString kindLabel(const Annotation& mark);
// "smart pen: " and the labels of `marks` in order, joined by ", ".
QString smartPenLine(const std::vector<Annotation>& marks);

// The window of every open editor.
std::vector<QWidget*> editorWindows(const EditorController& editors);

// 11 to 15, leaving the text samples open in the editor for the next part. Without an
// editor window after the first opening, 12 to 14 are left out.
QCoro::Task<> markScenes(WindowSnapshots& shots, const Measurements::Items& items, double scale,
                         EditorController& editors, QuickAccessController& thumbnails);
// 31 on the editor markScenes left open (when it is there), then 32 and 33.
QCoro::Task<> textAndPenScenes(WindowSnapshots& shots, const Measurements::Items& items, double scale,
                               EditorController& editors);

}  // namespace EditorScenes

}  // namespace tovi
