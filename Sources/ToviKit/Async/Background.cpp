#include "ToviKit/Async/Background.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QThread>

#include <algorithm>

namespace tovi::Background {

namespace {

struct Pools {
  QThreadPool recognition;
  QThreadPool utilityRecognition;
  QThreadPool imageEncoding;

  Pools() {
    recognition.setMaxThreadCount(2);
    utilityRecognition.setMaxThreadCount(1);
    imageEncoding.setObjectName(QStringLiteral("PNG encoder"));
    imageEncoding.setMaxThreadCount(QThread::idealThreadCount());
    imageEncoding.setExpiryTimeout(-1);
  }
};

}  // namespace

QThreadPool& pool(Pool which) {
  // They live as long as the process; whoever needs their work done before it ends (the
  // recognition engines do) waits for them.
  static Pools pools;
  if (which == Pool::recognition) return pools.recognition;
  if (which == Pool::utilityRecognition) return pools.utilityRecognition;
  if (which == Pool::imageEncoding) return pools.imageEncoding;
  return *QThreadPool::globalInstance();
}

void enter(Pool which) {
  if (which != Pool::utilityRecognition) return;
  const int process = getpriority(PRIO_PROCESS, id_t(getpid()));
  setpriority(PRIO_PROCESS, id_t(gettid()), std::min(process + utilityNice, 19));
}

}  // namespace tovi::Background
