// Every file of every fuzzer's corpus (the seeds, and each input that once crashed a
// reader) read again by its harness: a reader that breaks again fails here, in the
// ordinary run under the sanitizers, without a fuzzer.
#include "Harnesses.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

namespace tovi::fuzz {
namespace {

class CorpusReplay : public ::testing::TestWithParam<Harness> {};

}  // namespace

void PrintTo(const Harness& harness, std::ostream* out) { *out << harness.name; }

namespace {

TEST_P(CorpusReplay, EveryFileIsReadWithoutABreak) {
  const QDir corpus(QStringLiteral(PICTAVO_FUZZ_CORPUS "/") + QString::fromLatin1(GetParam().name));
  const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(files.isEmpty()) << "no corpus in " << corpus.path().toStdString();
  for (const QString& name : files) {
    SCOPED_TRACE(name.toStdString());
    QFile file(corpus.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    GetParam().entry(file.readAll());
  }
}

INSTANTIATE_TEST_SUITE_P(Readers, CorpusReplay, ::testing::ValuesIn(harnesses()),
                         [](const ::testing::TestParamInfo<Harness>& info) {
                           // "binary-plist" -> "BinaryPlist"
                           std::string name;
                           bool capital = true;
                           for (const char c : info.param.name) {
                             if (c != '-') name += capital ? char(std::toupper(c)) : c;
                             capital = c == '-';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tovi::fuzz
