// A second process for the defaults tests: reads what the test process wrote.
//   pictavo_defaults_reader contents <suite>      every key and value of the suite as a
//                                                 binary property list on stdout
//   pictavo_defaults_reader preferences <suite>   the suite and historyDays that
//                                                 the application's preferences see with
//                                                 the suite as their defaults override
#include "Platform/DefaultsStore.h"
#include "Tovi/Application.h"
#include "Tovi/Common/Preferences.h"

#include <QString>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  using namespace tovi;
  if (argc == 3 && std::strcmp(argv[1], "contents") == 0) {
    const auto store = DefaultsStore::suite(QString::fromLocal8Bit(argv[2]));
    if (!store) return 2;
    const QByteArray bytes = PlistValue(store->contents()).binaryData().value_or(QByteArray());
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "preferences") == 0) {
    Preferences::setDefaultsOverride(DefaultsStore::suite(QString::fromLocal8Bit(argv[2])));
    Application application;
    const Preferences& preferences = application.preferences();
    std::printf("%s %lld\n", qPrintable(preferences.defaults().name()),
                static_cast<long long>(preferences.historyDays()));
    return 0;
  }
  std::fprintf(stderr, "usage: %s contents <suite> | preferences <suite>\n", argv[0]);
  return 2;
}
