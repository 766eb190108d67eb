/*
 * Replaces Qt's message handler for the life of an object and appends each message to one static
 * list, without passing it on. The list outlives the object, and captures must end in reverse
 * order.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tovi::test {

// The messages logged while it lives.
class LogCapture {
 public:
  LogCapture() { previous_ = qInstallMessageHandler(&LogCapture::handle); }
  ~LogCapture() { qInstallMessageHandler(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  static QStringList& lines() {
    static QStringList l;
    return l;
  }

 private:
  static void handle(QtMsgType, const QMessageLogContext&, const QString& message) { lines() << message; }
  QtMessageHandler previous_;
};

}  // namespace tovi::test
