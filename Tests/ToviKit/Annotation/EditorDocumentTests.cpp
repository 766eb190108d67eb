/*
 * Checks the editable document and the undo history that holds whole copies of it. The document
 * tests cover counter numbering, finding the topmost mark at a point, replacing by id, and a JSON
 * form that is accepted whole or not at all. In the stack tests the caller passes its current
 * state to undo or redo, gets the neighbouring state back, and the passed one is kept for the way
 * back. The snapshot test joins the two, recording the old document before the new one takes its
 * place.
 */
#include "ToviKit/Annotation/EditorDocument.h"
#include "ToviKit/Annotation/UndoStack.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>

using tovi::Annotation;
using tovi::EditorDocument;
using tovi::Point;
using tovi::RGBA;
using Kind = Annotation::Kind;

namespace {

// The number also sets x, so counters with different numbers stand apart: number 3 sits at x = 30.
Annotation counter(qint64 number) {
  return Annotation(QUuid::createUuid(), Kind::counter, {10.0 * double(number), 10}, std::nullopt, {},
                    RGBA::Red(), 2, false, QString(), 20, number);
}

// Filled by default so that a point in the middle hits; a bare outline would let it through.
Annotation box(Point a, Point b, bool filled = true) {
  return Annotation(QUuid::createUuid(), Kind::rectangle, a, b, {}, RGBA::Blue(), 2, filled, QString(), 20,
                    0);
}

// Keeps document order, so comparing the result checks the sequence as well as the values.
std::vector<qint64> numbers(const EditorDocument& d) {
  std::vector<qint64> n;
  for (const auto& a : d.annotations) {
    if (a.kind == Kind::counter) n.push_back(a.number);
  }
  return n;
}

}  // namespace

TEST(EditorDocument, CounterNumbering) {
  EditorDocument document;
  EXPECT_EQ(document.nextCounterNumber(), 1);
  Annotation boxWithNumber = box({0, 0}, {5, 5});
  boxWithNumber.number = 99;  // other kinds' numbers do not count
  document.annotations = {counter(3), boxWithNumber, counter(7)};
  // One past the highest counter, not the count plus one: 3 and 7 give 8. Counting the box would
  // have given 100.
  EXPECT_EQ(document.nextCounterNumber(), 8);

  document.annotations = {counter(1), counter(2), counter(3)};
  // Removal closes the gap: 1 and 3 are left and become 1 and 2.
  document.remove(document.annotations[1].id);
  EXPECT_EQ(numbers(document), (std::vector<qint64>{1, 2}));

  document.annotations = {counter(4), boxWithNumber, counter(9)};
  // Renumbering runs even when no id matches: nothing is removed, yet 4 and 9 become 1 and 2. The
  // box keeps its 99.
  document.remove(QUuid::createUuid());
  EXPECT_EQ(numbers(document), (std::vector<qint64>{1, 2}));
  EXPECT_EQ(document.annotations[1].number, 99);
}

TEST(EditorDocument, ReplaceAndTopmost) {
  EditorDocument document;
  const Annotation lower = box({0, 0}, {100, 100});
  const Annotation upper = box({50, 50}, {150, 150});
  document.annotations = {lower, upper};
  // Both boxes cover {75, 75}, and the later entry lies on top, so the search has to favour the
  // end of the list. Only the lower box covers {10, 10}.
  EXPECT_EQ(document.annotation({75, 75}, 0)->id, upper.id);
  EXPECT_EQ(document.annotation({10, 10}, 0)->id, lower.id);
  EXPECT_EQ(document.annotation({500, 500}, 6), std::nullopt);

  // offset keeps the id, by which replace finds its entry. The swap happens in place, so the
  // stacking order stays. The new box further down has an unknown id and is ignored, not appended.
  Annotation moved = lower.offset({1, 1});
  document.replace(moved);
  EXPECT_EQ(document.annotations[0], moved);
  const auto before = document.annotations;
  document.replace(box({0, 0}, {1, 1}));
  EXPECT_EQ(document.annotations, before);
}

TEST(EditorDocument, EmptinessAndJson) {
  EditorDocument document;
  EXPECT_TRUE(document.isEmpty());
  // Crop, background and marks are tried one at a time, with a reset in between, so each check
  // proves that the one field is enough.
  document.crop = tovi::Rect(1, 2, 3, 4);
  EXPECT_FALSE(document.isEmpty());
  document.crop.reset();
  document.background = tovi::BackgroundStyle{};
  EXPECT_FALSE(document.isEmpty());
  document.background.reset();
  document.annotations.push_back(counter(1));
  EXPECT_FALSE(document.isEmpty());

  document.crop = tovi::Rect(1, 2, 3, 4);
  document.background = tovi::BackgroundStyle{};
  document.pixelScale = 2;
  const QJsonObject full = document.toJson();
  EXPECT_EQ(full.keys(), (QStringList{u"annotations"_qs, u"background"_qs, u"crop"_qs, u"pixelScale"_qs}));
  EXPECT_EQ(EditorDocument::fromJson(full), document);
  EXPECT_EQ(EditorDocument::fromJson(QJsonDocument::fromJson(QJsonDocument(full).toJson()).object()),
            document);
  // Equal documents must hash alike, or hashed containers would miss them.
  EXPECT_EQ(qHash(*EditorDocument::fromJson(full)), qHash(document));

  const QJsonObject minimal = EditorDocument{}.toJson();
  // Unset crop and background leave no key at all, while the empty list and the scale are still
  // written.
  EXPECT_EQ(minimal.keys(), (QStringList{u"annotations"_qs, u"pixelScale"_qs}));
  EXPECT_EQ(EditorDocument::fromJson(minimal), EditorDocument{});

  // An undefined value stands for removing the key. Each call copies the valid object, so each
  // result differs from it in one key.
  const auto with = [&](const QString& key, const QJsonValue& value) {
    QJsonObject o = full;
    if (value.isUndefined()) {
      o.remove(key);
    } else {
      o.insert(key, value);
    }
    return o;
  };
  // One mark of unknown kind must sink the whole document, even next to a valid counter; dropping
  // it quietly would lose a user's mark.
  QJsonObject unknownKind = counter(1).toJson();
  unknownKind.insert(u"kind"_qs, u"stamp"_qs);
  const QJsonObject malformed[] = {
      with(u"annotations"_qs, QJsonValue::Undefined),
      with(u"pixelScale"_qs, QJsonValue::Undefined),
      with(u"annotations"_qs, QJsonObject{}),
      with(u"annotations"_qs, QJsonArray{42}),
      with(u"annotations"_qs, QJsonArray{counter(1).toJson(), unknownKind}),
      with(u"pixelScale"_qs, u"2"_qs),
      with(u"crop"_qs, QJsonArray{1, 2, 3, 4}),
      with(u"crop"_qs, u"1 2 3 4"_qs),
      with(u"background"_qs, QJsonObject{{u"preset"_qs, u"dusk"_qs}}),
      with(u"background"_qs, 5),
      QJsonObject{},
  };
  for (const QJsonObject& o : malformed) {
    EXPECT_EQ(EditorDocument::fromJson(o), std::nullopt)
        << QJsonDocument(o).toJson(QJsonDocument::Compact).constData();
  }
}

// The editor's use: a snapshot of the document before each real change.
TEST(UndoStack, DocumentSnapshots) {
  tovi::UndoStack<EditorDocument> stack(200);
  EditorDocument document;
  // The old document must be recorded before the assignment, or the snapshot would already hold
  // the new state. The equality test keeps a change that alters nothing from adding an undo step.
  const auto change = [&](const EditorDocument& next) {
    if (next == document) return;
    stack.record(document);
    document = next;
  };
  EditorDocument withCounter = document;
  withCounter.annotations.push_back(counter(1));
  change(withCounter);
  EditorDocument cropped = withCounter;
  cropped.crop = tovi::Rect(0, 0, 10, 10);
  change(cropped);

  // The result must become the current document before the next call, because that call files
  // whatever it is given for redo. The dereference needs a step to be there, and two were recorded
  // above.
  document = *stack.undo(document);
  EXPECT_EQ(document, withCounter);
  document = *stack.undo(document);
  EXPECT_EQ(document, EditorDocument{});
  EXPECT_FALSE(stack.canUndo());
  document = *stack.redo(document);
  document = *stack.redo(document);
  EXPECT_EQ(document, cropped);
  EXPECT_FALSE(stack.canRedo());
  EXPECT_EQ(stack.past, (std::vector<EditorDocument>{EditorDocument{}, withCounter}));
}

TEST(UndoStack, RecordUndoRedo) {
  tovi::UndoStack<int> stack(3);
  // With nothing to undo, the passed state is not kept either, so redo stays unavailable.
  EXPECT_EQ(stack.undo(0), std::nullopt);
  EXPECT_FALSE(stack.canRedo());

  stack.record(1);
  stack.record(2);
  stack.record(3);
  stack.record(4);  // the oldest falls off
  EXPECT_EQ(stack.past, (std::vector<int>{2, 3, 4}));

  // 5 is the current state: it moves to the future while 4 leaves the past.
  EXPECT_EQ(stack.undo(5), 4);
  EXPECT_EQ(stack.future, (std::vector<int>{5}));
  // An equal record changes nothing, the future included.
  stack.record(3);
  EXPECT_EQ(stack.past, (std::vector<int>{2, 3}));
  EXPECT_EQ(stack.future, (std::vector<int>{5}));

  EXPECT_EQ(stack.redo(4), 5);
  EXPECT_EQ(stack.past, (std::vector<int>{2, 3, 4}));
  // A redo with an empty future must not push the passed 5 onto the past.
  EXPECT_EQ(stack.redo(5), std::nullopt);
  EXPECT_EQ(stack.past, (std::vector<int>{2, 3, 4}));

  // Undo and redo do not trim.
  EXPECT_EQ(stack.undo(5), 4);
  EXPECT_EQ(stack.redo(4), 5);
  // The past holds 2, 3, 4 again, so adding 9 makes four entries and the limit of 3 drops the 2.
  stack.record(9);
  EXPECT_TRUE(stack.future.empty());
  EXPECT_EQ(stack.past, (std::vector<int>{3, 4, 9}));

  tovi::UndoStack<int> none(0);
  // With a limit of 0 a recorded state is not kept at all.
  none.record(1);
  EXPECT_TRUE(none.past.empty());
}
