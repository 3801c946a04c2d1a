/*
 * Checks SplashLifetime::ReasonToClose against a table of cases. A lifetime is built from the
 * starter's process id and the start time, and each case gives whether the main window is shown,
 * the parent id now and the time now. The splash stays until the main window is shown, the parent
 * id no longer matches the starter, or the longest showing time has passed. When several of these
 * hold, the main window wins.
 */
#include "splash/SplashLifetime.h"

#include <gtest/gtest.h>

namespace pv::splash {
namespace {

constexpr std::int64_t kStarter = 4242;
constexpr std::int64_t kStart = 10'000;

struct LifetimeCase
{
    const char *name;
    std::int64_t starterAtStart;
    bool mainWindowShown;
    std::int64_t parentNow;
    std::int64_t now;
    SplashEnd expected;
};

TEST(SplashLifetime, ClosesForTheFirstReasonThatHolds)
{
    // A starter id of 1 at the start already counts as gone, although it equals the parent now.
    // The limit takes effect exactly kLongestShowMilliseconds after the start, not one millisecond
    // later.
    const LifetimeCase cases[] = {
        {"nothing happened yet", kStarter, false, kStarter, kStart, SplashEnd::Stay},
        {"just before the limit", kStarter, false, kStarter,
         kStart + kLongestShowMilliseconds - 1, SplashEnd::Stay},
        {"main window", kStarter, true, kStarter, kStart, SplashEnd::MainWindowShown},
        {"main window wins over a gone starter", kStarter, true, 1, kStart,
         SplashEnd::MainWindowShown},
        {"handed to init", kStarter, false, 1, kStart, SplashEnd::StarterGone},
        {"handed to a subreaper", kStarter, false, 777, kStart, SplashEnd::StarterGone},
        {"orphaned before it looked", 1, false, 1, kStart, SplashEnd::StarterGone},
        {"limit reached", kStarter, false, kStarter, kStart + kLongestShowMilliseconds,
         SplashEnd::TimeUp},
    };
    for (const LifetimeCase &each : cases) {
        const SplashLifetime lifetime(each.starterAtStart, kStart);
        EXPECT_EQ(lifetime.ReasonToClose(each.mainWindowShown, each.parentNow, each.now),
                  each.expected)
            << each.name;
    }
}

} // namespace
} // namespace pv::splash
