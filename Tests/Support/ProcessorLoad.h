#pragma once

#include <QProcess>

#include <memory>
#include <vector>

// Every processor kept busy by processes of its own (one endless shell loop each), as on a
// loaded machine, until the load goes.
namespace tovi::test {

class ProcessorLoad {
 public:
  ProcessorLoad();
  ~ProcessorLoad();
  ProcessorLoad(const ProcessorLoad&) = delete;
  ProcessorLoad& operator=(const ProcessorLoad&) = delete;

  // How many of the loops run.
  int running() const;

 private:
  std::vector<std::unique_ptr<QProcess>> loops_;
};

}  // namespace tovi::test
