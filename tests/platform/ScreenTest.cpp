/*
 * Checks that the safe area is the whole screen until one is set, and that it reads as NaN for the
 * requested number of frames before the set rectangle appears.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Screen.h"
#include "support/Headless.h"

using namespace eng;

class ScreenTest : public test::Headless {};

TEST_F(ScreenTest, SafeAreaIsNaNForTheGivenFramesThenTheSetArea) {
    Screen::SetSize(1080, 2340);
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1080, 2340}));
    Screen::SetSafeArea({0, 80, 1080, 2200});
    Screen::SetSafeAreaUnavailableFrames(2);
    for (int frame = 0; frame < 2; ++frame) {
        EXPECT_TRUE(std::isnan(Screen::safeArea().width)) << frame;
        player->Frame();
    }
    EXPECT_EQ(Screen::safeArea(), (Rect{0, 80, 1080, 2200}));
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
}
