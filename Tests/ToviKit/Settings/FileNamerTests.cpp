#include "ToviKit/Settings/FileNamer.h"
#include "ToviKit/Settings/ImageFormat.h"
#include "ToviKit/Settings/VideoFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using tovi::FileNamer;

namespace {

// 3 March 2031 14:05:09 UTC.
const QDateTime kMoment(QDate(2031, 3, 3), QTime(14, 5, 9), Qt::UTC);

FileNamer::Context context(QString kindName = {}) {
  FileNamer::Context c;
  c.date = kMoment;
  c.kindName = std::move(kindName);
  c.productName = QStringLiteral("Pictavo");
  return c;
}

QString name(const QString& templateText, const FileNamer::Context& c,
             const QTimeZone& zone = QTimeZone::utc()) {
  return FileNamer{templateText}.baseName(c, zone);
}

bool touch(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly);
}

}  // namespace

TEST(FileNamer, BaseNameOfTheDefaultTemplate) {
  EXPECT_EQ(name({}, context()), QStringLiteral("Pictavo 2031-03-03 at 14.05.09"));
  EXPECT_EQ(name({}, context(QStringLiteral("Recording"))),
            QStringLiteral("Pictavo Recording 2031-03-03 at 14.05.09"));
  EXPECT_EQ(name(FileNamer::defaultTemplate(), context()), QStringLiteral("Pictavo 2031-03-03 at 14.05.09"));
}

TEST(FileNamer, DateAndTimeFollowTheTimeZoneIn24Hours) {
  const QTimeZone tokyo("Asia/Tokyo");
  const QTimeZone losAngeles("America/Los_Angeles");
  ASSERT_TRUE(tokyo.isValid() && losAngeles.isValid());
  auto c = context();
  c.date = QDateTime(QDate(2031, 3, 3), QTime(20, 5, 9), Qt::UTC);
  EXPECT_EQ(name(QStringLiteral("{date} {time}"), c, tokyo), QStringLiteral("2031-03-04 05.05.09"));
  EXPECT_EQ(name(QStringLiteral("{date} {time}"), c, losAngeles), QStringLiteral("2031-03-03 12.05.09"));
}

TEST(FileNamer, TokensWithAndWithoutValues) {
  auto c = context();
  const struct {
    const char* templateText;
    std::optional<qint64> counter;
    std::optional<tovi::Size> pixels;
    const char* expected;
  } cases[] = {
      {"{n}", 7, std::nullopt, "007"},
      {"{n}", 1234, std::nullopt, "1234"},
      {"{n}", std::nullopt, std::nullopt, "Pictavo 2031-03-03 at 14.05.09"},  // empty: default template
      {"{w}x{h}", std::nullopt, tovi::Size{1440.7, 900.2}, "1440x900"},
      {"{w}x{h}", std::nullopt, std::nullopt, "x"},
      {"shot-{n}", 0, std::nullopt, "shot-000"},
  };
  for (const auto& t : cases) {
    c.counter = t.counter;
    c.pixelSize = t.pixels;
    EXPECT_EQ(name(QString::fromUtf8(t.templateText), c), QString::fromUtf8(t.expected)) << t.templateText;
  }
}

TEST(FileNamer, AppAndSmartTitles) {
  auto c = context();
  c.appName = QStringLiteral("Notes: Work/Home");
  EXPECT_EQ(name(QStringLiteral("{app}"), c), QStringLiteral("Notes- Work-Home"));
  c.appName = QStringLiteral("..hidden");
  EXPECT_EQ(name(QStringLiteral(".{app}"), c), QStringLiteral("hidden"));
  EXPECT_EQ(name(QStringLiteral("{smart}"), c), QStringLiteral("Pictavo"));
  c.smartTitle = QStringLiteral("Invoice {n}");
  c.counter = 3;
  // A value holding a later token is expanded too ({n} comes after {app}).
  c.appName = QStringLiteral("App {n}");
  EXPECT_EQ(name(QStringLiteral("{app} / {smart}"), c), QStringLiteral("App 003 - Invoice {n}"));
}

TEST(FileNamer, SanitizeTable) {
  const struct {
    QString input;
    QString expected;
  } cases[] = {
      {QStringLiteral("a/b:c"), QStringLiteral("a-b-c")},
      {QStringLiteral("one\r\ntwo"), QStringLiteral("one two")},
      {QStringLiteral("one\n\ntwo"), QStringLiteral("one two")},
      {QStringLiteral("one\r\r\ntwo"), QStringLiteral("one two")},
      {QStringLiteral("a\u2028b\u0085c\x0b" "d"), QStringLiteral("a b c d")},
      {QStringLiteral("a    b"), QStringLiteral("a b")},
      {QStringLiteral(" \t a \t"), QStringLiteral("a")},
      {QStringLiteral("...dots"), QStringLiteral("dots")},
      {QStringLiteral(" .x"), QStringLiteral("x")},
      {QStringLiteral("...."), QString()},
  };
  for (const auto& c : cases) EXPECT_EQ(FileNamer::sanitize(c.input), c.expected) << qPrintable(c.input);
}

TEST(FileNamer, LongNamesAreCutOnCharactersAndBytes) {
  // ASCII: 200 characters.
  EXPECT_EQ(FileNamer::sanitize(QString(250, QLatin1Char('a'))), QString(200, QLatin1Char('a')));

  // CJK: three bytes each, so at most 66 fit in 200 bytes.
  const QString cjk = QString(120, QChar(0x6F22));
  const QString cutCjk = FileNamer::sanitize(cjk);
  EXPECT_EQ(cutCjk, QString(66, QChar(0x6F22)));
  EXPECT_LE(cutCjk.toUtf8().size(), FileNamer::maxNameBytes);

  // Emoji sequences (family: 4 people with joiners, 25 bytes each) are never split.
  const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D"
                                           "\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6");
  ASSERT_EQ(family.toUtf8().size(), 25);
  QString families;
  for (int i = 0; i < 10; ++i) families += family;
  EXPECT_EQ(FileNamer::sanitize(families), families.left(family.size() * 8));

  // A combining mark stays with its letter: 200 graphemes of "e" + acute.
  QString accented;
  for (int i = 0; i < 150; ++i) accented += QStringLiteral("e\u0301");
  const QString cutAccented = FileNamer::sanitize(accented);
  EXPECT_EQ(cutAccented.size() % 2, 0);
  EXPECT_LE(cutAccented.toUtf8().size(), FileNamer::maxNameBytes);

  // A name that long can be written in a real folder, with numbering, scale and extension.
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const QString& base : {cutCjk, FileNamer::sanitize(families), cutAccented}) {
    const QString path = FileNamer::uniqueURL(dir.path(), base + QStringLiteral(" 9999"),
                                              FileNamer::scaleSuffix(3), QStringLiteral("heic"));
    EXPECT_TRUE(touch(path)) << qPrintable(path);
  }
}

TEST(FileNamer, WithSmartNames) {
  const struct {
    const char* before;
    bool on;
    const char* after;
  } cases[] = {
      {"{product} {kind}", true, "{smart} {kind}"},
      {"Shot {date}", true, "{smart} Shot {date}"},
      {"{smart}-{n}", true, "{smart}-{n}"},
      {"", true, "{smart} {kind} {date} at {time}"},
      {"{product} {kind}", false, "{product} {kind}"},
      {"{product}-{product}", true, "{smart}-{smart}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNamer{QString::fromUtf8(c.before)}.withSmartNames(c.on).templateText,
              QString::fromUtf8(c.after))
        << c.before;
  }
}

TEST(FileNamer, ScaleSuffix) {
  const struct {
    double scale;
    const char* suffix;
  } cases[] = {{0.5, ""}, {1, ""}, {1.4, ""}, {1.5, "@2x"}, {2, "@2x"}, {2.5, "@3x"}, {3, "@3x"}};
  for (const auto& c : cases) EXPECT_EQ(FileNamer::scaleSuffix(c.scale), QString::fromUtf8(c.suffix)) << c.scale;
}

TEST(FileNamer, UniqueUrlSkipsFilesFoldersAndLinks) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = dir.path();
  const auto unique = [&](const char* suffix) {
    return QFileInfo(FileNamer::uniqueURL(folder, QStringLiteral("a"), QString::fromUtf8(suffix),
                                          QStringLiteral("png")))
        .fileName();
  };
  EXPECT_EQ(unique(""), QStringLiteral("a.png"));
  ASSERT_TRUE(touch(folder + QStringLiteral("/a.png")));
  EXPECT_EQ(unique(""), QStringLiteral("a 2.png"));
  ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("a 2.png")));
  EXPECT_EQ(unique(""), QStringLiteral("a 3.png"));
  ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(folder + QStringLiteral("/a 3.png")).constData()), 0);
  EXPECT_EQ(unique(""), QStringLiteral("a 4.png"));

  ASSERT_TRUE(touch(folder + QStringLiteral("/a@2x.png")));
  EXPECT_EQ(unique("@2x"), QStringLiteral("a 2@2x.png"));
}

TEST(Formats, RawValuesExtensionsAndNames) {
  using tovi::ImageFormat;
  using tovi::VideoFormat;
  EXPECT_EQ(tovi::fromRawValue<ImageFormat>(u"jpg"), std::nullopt);
  EXPECT_EQ(tovi::fromRawValue<ImageFormat>(u"jpeg"), ImageFormat::jpeg);
  EXPECT_EQ(tovi::fileExtension(ImageFormat::jpeg), QStringLiteral("jpg"));
  const std::vector<std::tuple<ImageFormat, const char*, const char*, const char*>> table{
      {ImageFormat::png, "png", "png", "PNG"},
      {ImageFormat::jpeg, "jpeg", "jpg", "JPEG"},
      {ImageFormat::heic, "heic", "heic", "HEIC"},
      {ImageFormat::pdf, "pdf", "pdf", "PDF"}};
  EXPECT_EQ(tovi::allCases<ImageFormat>().size(), table.size());
  for (const auto& [format, raw, extension, display] : table) {
    EXPECT_EQ(tovi::rawValue(format), QString::fromUtf8(raw));
    EXPECT_EQ(tovi::fileExtension(format), QString::fromUtf8(extension));
    EXPECT_EQ(tovi::displayName(format), QString::fromUtf8(display));
  }
  EXPECT_EQ(tovi::allCases<VideoFormat>(), (std::vector<VideoFormat>{VideoFormat::mp4, VideoFormat::gif}));
  EXPECT_EQ(tovi::fileExtension(VideoFormat::gif), QStringLiteral("gif"));
  EXPECT_EQ(tovi::fromRawValue<VideoFormat>(u"mov"), std::nullopt);
}

TEST(Formats, TheFormatAnExtensionNames) {
  using tovi::ImageFormat;
  const std::vector<std::pair<const char*, std::optional<ImageFormat>>> table{
      {"png", ImageFormat::png},   {"PNG", ImageFormat::png},   {"jpg", ImageFormat::jpeg},
      {"jpeg", ImageFormat::jpeg}, {"JPEG", ImageFormat::jpeg}, {"heic", ImageFormat::heic},
      {"heif", ImageFormat::heic}, {"pdf", ImageFormat::pdf},   {"tiff", std::nullopt},
      {"gif", std::nullopt},       {"", std::nullopt},          {"png ", std::nullopt}};
  for (const auto& [extension, format] : table) {
    EXPECT_EQ(tovi::imageFormatForExtension(QString::fromUtf8(extension)), format) << extension;
  }
  for (const ImageFormat format : tovi::allCases<ImageFormat>()) {
    EXPECT_EQ(tovi::fileExtensions(format).value(0), tovi::fileExtension(format)) << "its own extension first";
  }
}
