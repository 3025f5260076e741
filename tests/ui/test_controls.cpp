#include <gtest/gtest.h>

#include "sim/tick.h"
#include "support/world_fixture.h"
#include "ui/controls.h"

TEST(Keys, DigitsSetThePauseAndEverythingElseIsIgnored) {
    TestWorld t;
    t.W.Canvas.DrawPause = 900;
    OnCharacterKey(t.W.Canvas, '5');
    EXPECT_EQ(t.W.Canvas.DrawPause, 500);
    for (uint16_t k : {uint16_t('a'), uint16_t(' '), uint16_t(8), uint16_t(27), uint16_t('/'),
                       uint16_t(':'), uint16_t(0), uint16_t(0xFFFF), uint16_t(0x0660)}) {
        OnCharacterKey(t.W.Canvas, k);
        EXPECT_EQ(t.W.Canvas.DrawPause, 500) << k;
    }
    OnCharacterKey(t.W.Canvas, '9');
    EXPECT_EQ(t.W.Canvas.DrawPause, 900);
    OnCharacterKey(t.W.Canvas, '0');
    EXPECT_EQ(t.W.Canvas.DrawPause, 0);
    EXPECT_TRUE(t.Screen.Calls.empty());  // ending a pause from outside repaints nothing
}

TEST(Mouse, EveryButtonButTheLeftPausesFor100) {
    for (MouseButton b : {MouseButton::Right, MouseButton::Middle, MouseButton::Other}) {
        TestWorld t;
        t.W.Canvas.DrawPause = 900;
        OnMouseRelease(t.W, b);
        EXPECT_EQ(t.W.Canvas.DrawPause, 100);
        EXPECT_EQ(t.W.Field.FoodCount, 0);
    }
}

TEST(Mouse, LeftClickWithAntsScattersFood) {
    TestWorld t;
    t.AddAnt(MakeCreature(10, 10, 1));
    Reseed(t.W.Random, 1);
    OnMouseRelease(t.W, MouseButton::Left);
    EXPECT_EQ(t.W.Field.FoodCount, 13200);
    EXPECT_EQ(t.Screen.Dots().size(), 13200u);
    EXPECT_EQ(t.Screen.EventCalls, 13200);
    OnMouseRelease(t.W, MouseButton::Left);
    OnMouseRelease(t.W, MouseButton::Left);  // the budget cannot take a third
    EXPECT_EQ(t.W.Field.FoodCount, 26400);
}

TEST(Mouse, LeftClickWithoutAntsStartsExactlyOneRun) {
    TestWorld t;
    t.W.Stats.Deaths = 9;
    OnMouseRelease(t.W, MouseButton::Left);
    EXPECT_EQ(t.W.Pop.AntCount, 1);
    EXPECT_TRUE(t.W.Loop.Started);
    EXPECT_EQ(t.W.Stats.Births, 1);
    EXPECT_EQ(t.W.Stats.Deaths, 9);
    EXPECT_EQ(t.W.Field.FoodCount, 13200);
    EXPECT_EQ(t.W.Settings.Seed.RunsSeeded, 1u);
    RunTick(t.W);  // the loop carries on with that run
    EXPECT_EQ(t.W.Settings.Seed.RunsSeeded, 1u);
}
