// The updater starts the update service only when both configuration values are there.
#include "Tovi/Common/Updater.h"

#include "Tovi/Application.h"

#include <gtest/gtest.h>

namespace tovi {
namespace {

// Gives the factory below a concrete controller to return; its check does nothing, so these cases
// start no real update.
class StandInController : public Updater::Controller {
 public:
  void checkForUpdates() override {}
};

TEST(Updater, GetsAControllerOnlyWhenConfigured) {
  const QString key = QStringLiteral("SUPublicEDKey"), feed = QStringLiteral("SUFeedURL");
  // Both values must be non-empty strings. The empty key is refused, and so is the number 42,
  // although a QVariant could convert it to the text "42".
  const struct {
    QVariantMap info;
    bool controller;
  } cases[] = {
      {{{key, "k"}, {feed, "https://example.org/feed.xml"}}, true},
      {{{feed, "https://example.org/feed.xml"}}, false},
      {{{key, "k"}}, false},
      {{{key, ""}, {feed, "https://example.org/feed.xml"}}, false},
      {{{key, 42}, {feed, "https://example.org/feed.xml"}}, false},
      {{}, false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    int made = 0;
    Updater updater(c.info, [&] {
      ++made;
      return std::make_unique<StandInController>();
    });
    // Construction alone must not run the factory. After start(), `made` tells one call from none,
    // which the controller pointer alone would not.
    EXPECT_EQ(updater.controller(), nullptr);
    updater.start();
    EXPECT_EQ(updater.controller() != nullptr, c.controller) << "case " << i;
    EXPECT_EQ(made, c.controller ? 1 : 0);
  }
}

// Uses the configuration the application itself supplies instead of a map given here.
TEST(Updater, TheApplicationsUpdaterIsNotConfigured) {
  Application application;
  application.updater().start();
  EXPECT_EQ(application.updater().controller(), nullptr);
}

}  // namespace
}  // namespace tovi
