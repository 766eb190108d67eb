#pragma once

#include "Tovi/Capture/HistorySink.h"
#include "ToviKit/History/HistoryItem.h"
#include "ToviKit/History/HistoryStore.h"

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPromise>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tovi {

class CaptureItem;
class Notifier;
struct ExportError;

// Files every capture in the history: its picture (or its video, a GIF with the video it
// was made from beside it) and a thumbnail in a folder per month, its row in the store,
// and the text read off the picture in the background, so that the capture can be found
// by it. Keeps the rows up to date after edits, trims and smart titles, applies the
// retention setting, and says changed() after every change. Its operations run one after
// another in the order they were asked for: their files are written on a worker thread,
// their rows on the store's, recognition runs off the GUI thread, and every call returns
// at once. Main thread only.
//
//   HistoryController history(folder, services, notifier);
//   history.add(item);   // item->historyID is set at once; the files and the row follow
class HistoryController : public QObject, public HistorySink {
  Q_OBJECT

 public:
  using Item = std::shared_ptr<CaptureItem>;
  // The picture whose text is read, made when its reading starts, on the reader's thread: a
  // capture waiting to be read holds no pixels.
  using PictureSource = std::function<QImage()>;

  // What the history uses beyond itself; the composition root binds the application's own.
  struct Services {
    // The retention setting in days, read at each use: negative turns the history off, 0
    // keeps captures forever.
    std::function<qint64()> historyDays;
    // The text on a picture, read off the GUI thread; "" when none can be read.
    std::function<QCoro::Task<QString>(PictureSource picture)> recognize;
    std::function<QDateTime()> now;
    std::function<void(const QString& line)> log;
  };

  // The history in `folder`, else in standardFolder(). A damaged database is set aside
  // and a new one made; then, as at every start, the captures of the month folders that
  // no row lists are filed again (their text read again in the background), and the
  // user is told once when a damaged database was set aside. When its store cannot be
  // opened (said in the log) the history stays off: every operation does nothing. What
  // concerns the history as a whole (it was rebuilt, captures cannot be filed) is said
  // through `notifier`, which outlives the history.
  HistoryController(const std::optional<QString>& folder, Services services, Notifier& notifier,
                    QObject* parent = nullptr);

  // A folder for the application's history instead of the standard one (the self-check's
  // and the demonstration's). Only counts when set before the application makes its parts.
  static std::optional<QString> folderOverride();
  static void setFolderOverride(std::optional<QString> folder);
  // "$XDG_DATA_HOME/Pictavo/History".
  static QString standardFolder();
  // The folder a capture taken at `date` is filed in: "YYYY-MM" in the local time zone.
  static QString monthFolder(const QDateTime& date);

  const QString& folder() const override { return folder_; }
  // The open store; null when it could not be opened.
  HistoryStore* store() const { return store_.get(); }

  // Files the capture unless the history is off: sets its historyID at once (keeping one
  // it has, whose row is then replaced), takes what it files of the item now, and writes
  // its files on a worker thread once what was asked before is done; then stores its row
  // and, for a still, reads its text. A file that cannot be written is logged, and no row
  // is stored; when its folder is full or cannot be written, the user is told so once
  // (again only after a capture was filed since). A recording's files in the temporary
  // folder are removed once filed: the item then names the history's. The task ends when
  // the files are written (or could not be) and the row is on its way to the store.
  QCoro::Task<> add(Item item) override;
  // Writes the filed still's picture and thumbnail again after an edit and reads its text
  // again; the row keeps its sizes. A capture still being filed is rewritten after it.
  void update(const Item& item) override;
  // Files the trimmed video (and a GIF's source video) over the filed one. A copy that
  // fails is logged and leaves the filed file and its row as they were.
  void replaceVideo(const Item& item) override;
  // Puts a smart title in front of the filed capture's searchable text.
  void addTitle(const Item& item, const QString& title);
  void deleteItem(const QString& id) override;
  void deleteAll();
  // Deletes what the retention setting no longer keeps: the rows older than historyDays,
  // none for 0, all of them while the history is off; and the rows whose file is gone.
  void purge();
  // Returns once every operation asked for until now has written its files and stored its
  // row (none when the store is closed).
  QCoro::Task<> settled();
  // A new capture that reopens the filed one, with the row's id; null when its file
  // cannot be read.
  Item captureItem(const HistoryItem& row) const;
  // captureItem() with the picture decoded on a worker thread, so that a large one holds
  // no window still; null as well when the controller went meanwhile.
  QCoro::Task<Item> loadCaptureItem(HistoryItem row);

  // The longer side of a thumbnail, in pixels.
  static constexpr int thumbnailPixels = 520;
  // A picture more than this many widths high is a page (a scrolling capture): whole, it
  // would be a sliver in a history cell.
  static constexpr double tallPage = 2;
  // A history cell's picture is 140 points high and at least 210 wide: a page is shown by
  // its top part, this many widths high, which fills a cell at its full width.
  static constexpr double pageTop = 140.0 / 210;
  // What a thumbnail shows of `picture`: all of it, or a page's top part.
  static QImage thumbnailPart(const QImage& picture);

 signals:
  // After each change of the history, also when its database step failed. Always on the
  // GUI thread.
  void changed();

 private:
  struct Filing;
  struct Filed;
  // An operation's place in the queue: what was asked before it, and what lets the next
  // go on once this one's files are written and its step is queued in the store (also
  // when it ends early).
  struct Turn {
    QFuture<void> before;
    std::shared_ptr<QPromise<void>> done;
  };

  bool isOn() const;
  // Takes the next place in the queue.
  Turn takeTurn();
  // What filing `item` writes, taken from it on the GUI thread.
  Filing filingOf(const CaptureItem& item, const QString& id, const QString& month) const;
  // Writes the files of a capture into its month folder; any thread.
  static Result<Filed, ExportError> writeFiles(const Filing& filing);
  // Stores the row; then reads a still's text from its filed file.
  QCoro::Task<> storeRow(HistoryItem row, bool still, Item item);
  QCoro::Task<> rewrite(QImage picture, Item item);
  QCoro::Task<> replaceFiled(Item item);
  // Reads the text of the capture `id` and stores it, with the item's smart title in front.
  QCoro::Task<> recognize(PictureSource picture, QString id, Item item);
  // Files the captures no row lists; says so when `setAside` names a damaged database.
  QCoro::Task<> adoptUnlisted(std::optional<QString> setAside);
  // Gives the row its thumbnail when the file has none, and a video its duration.
  QCoro::Task<HistoryItem> completed(HistoryItem row);
  // In its turn, starts the database step, then awaits it and says changed().
  QCoro::Task<> inTurn(std::function<QFuture<void>()> step);
  void log(const QString& reason) const;
  // The file captureItem() reads the row's picture from (a video's thumbnail); none without
  // a store or when a video's file is gone.
  std::optional<QString> picturePath(const HistoryItem& row) const;
  // The capture reopening `row`, with `picture` as its image.
  Item itemFrom(const HistoryItem& row, const QImage& picture) const;
  // Tells the user, once, that a capture was not filed because of `error` when it is one
  // they can mend: a full disk, a folder that cannot be written.
  void tellNotFiled(const ExportError& error);
  // A warning about the history as a whole: a title and a detail line.
  void announce(const QString& title, const QString& detail);

  Services services_;
  Notifier& notifier_;
  QString folder_;
  std::unique_ptr<HistoryStore> store_;
  // The last operation asked for (see Turn): the next one waits for it.
  QFuture<void> queued_;
  // The user was told that captures cannot be filed, and none has been since.
  bool toldNotFiled_ = false;
  // The latest reading asked for per capture id: an earlier one that ends later is
  // dropped, as it may read text that an edit has hidden since.
  QHash<QString, quint64> readings_;
  quint64 nextReading_ = 0;
  // The smart titles of the captures whose text is being read: a reading does not keep
  // its capture (and its pixels) alive, and still puts the title in front when the
  // capture went meanwhile.
  QHash<QString, QString> readingTitles_;
};

}  // namespace tovi
