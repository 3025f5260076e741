// The user's keys, clicks and close requests, sent to the real window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QWheelEvent>

#include "sim/tick.h"
#include "world/food.h"
#include "window_fixture.h"

namespace {

int FoodCells(const World& w) {
    int n = 0;
    for (int32_t c : w.Field.Grid) n += c == CellFood;
    return n;
}

class WindowEvents : public ::testing::Test {
protected:
    ShownWindow S;
    FrmLife& Win = S.Window;
    int32_t& Pause = S.W.Canvas.DrawPause;

    void SetUp() override { S.AddAnt(30, 30); }

    void Release(Qt::MouseButton b, QPoint at) { QTest::mouseClick(&Win, b, Qt::NoModifier, at); }
    void Type(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::sendKeyEvent(QTest::Press, &Win, key, text, mods);
        QTest::sendKeyEvent(QTest::Release, &Win, key, text, mods);
    }
};

TEST_F(WindowEvents, CharacterKeysSetOrKeepThePause) {
    struct Case {
        const char* What;
        Qt::Key Key;
        QString Text;
        Qt::KeyboardModifiers Mods;
        int32_t Before, After;
    };
    const Case cases[] = {
        {"5 while 900 remain", Qt::Key_5, "5", Qt::NoModifier, 900, 500},
        {"9", Qt::Key_9, "9", Qt::NoModifier, 0, 900},
        {"0 ends a pause", Qt::Key_0, "0", Qt::NoModifier, 300, 0},
        {"0 without a pause", Qt::Key_0, "0", Qt::NoModifier, 0, 0},
        {"1 replaces, not adds", Qt::Key_1, "1", Qt::NoModifier, 250, 100},
        {"keypad 7", Qt::Key_7, "7", Qt::KeypadModifier, 0, 700},
        {"letter", Qt::Key_A, "a", Qt::NoModifier, 300, 300},
        {"capital letter", Qt::Key_P, "P", Qt::ShiftModifier, 300, 300},
        {"space", Qt::Key_Space, " ", Qt::NoModifier, 300, 300},
        {"colon, just above 9", Qt::Key_Colon, ":", Qt::NoModifier, 300, 300},
        {"slash, just below 0", Qt::Key_Slash, "/", Qt::NoModifier, 300, 300},
        {"escape", Qt::Key_Escape, "\x1b", Qt::NoModifier, 300, 300},
        {"return", Qt::Key_Return, "\r", Qt::NoModifier, 300, 300},
        {"tab", Qt::Key_Tab, "\t", Qt::NoModifier, 300, 300},
        {"control-E", Qt::Key_E, "\x05", Qt::ControlModifier, 300, 300},
        {"F1, no character", Qt::Key_F1, "", Qt::NoModifier, 300, 300},
        {"digit key typing no character", Qt::Key_5, "", Qt::ControlModifier, 300, 300},
        {"digit from an input method", Qt::Key_unknown, "7", Qt::NoModifier, 0, 700},
        {"shift alone", Qt::Key_Shift, "", Qt::ShiftModifier, 300, 300},
        {"arabic-indic three", Qt::Key_unknown, QString(QChar(0x0663)), Qt::NoModifier, 300, 300},
        {"e acute", Qt::Key_Eacute, QString(QChar(0x00E9)), Qt::NoModifier, 300, 300},
        {"outside the BMP", Qt::Key_unknown, QString::fromUtf8("\xF0\x9F\x90\x9C"), Qt::NoModifier, 300, 300},
    };
    for (const Case& c : cases) {
        Pause = c.Before;
        Type(c.Key, c.Text, c.Mods);
        EXPECT_EQ(Pause, c.After) << c.What;
    }
    // QTest's own character clicks, the way a typed digit arrives.
    Pause = 900;
    QTest::keyClick(&Win, '5');
    EXPECT_EQ(Pause, 500);
    QTest::keyClick(&Win, 'x');
    EXPECT_EQ(Pause, 500);
}

TEST_F(WindowEvents, ReleasesOverLabelsAreSwallowedAndElsewhereDelivered) {
    struct Case {
        const char* What;
        QPoint At;
        bool Delivered;
    };
    const Case cases[] = {
        {"field corner", {0, 0}, true},
        {"field, far cell", {401, 401}, true},
        {"field middle", {225, 200}, true},
        {"gap under the field", {200, 404}, true},
        {"right of the field", {430, 100}, true},
        {"first divider", {136, 450}, true},
        {"second divider, top", {280, 408}, true},
        {"gap between columns", {140, 410}, true},
        {"just right of lblCount", {129, 410}, true},
        {"empty row of the middle column", {200, 460}, true},
        {"under the averages", {300, 470}, true},
        {"right of the averages", {445, 410}, true},
        {"bottom right corner", {449, 485}, true},
        {"lblCount, top left", {0, 408}, false},
        {"lblCount, right edge", {128, 410}, false},
        {"lblTick, bottom of the window", {60, 485}, false},
        {"lblFast, black part", {270, 420}, false},
        {"lblEaterNum", {150, 470}, false},
        {"lblASpeed, right edge", {440, 412}, false},
        {"lblAProp, bottom", {300, 456}, false},
        {"lblDeath", {64, 448}, false},
    };
    for (const Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton, Qt::BackButton}) {
        for (const Case& c : cases) {
            Pause = 0;
            Release(b, c.At);
            EXPECT_EQ(Pause, c.Delivered ? 100 : 0) << c.What << ", button " << int(b);
        }
    }
    // Every label's whole rectangle swallows, whichever label it is.
    for (const LabelLayout& l : Labels) {
        const QRect r = Win.LabelRect(l.Id).intersected(Win.rect());
        for (const QPoint p : {r.topLeft(), r.bottomRight(), r.center()}) {
            Pause = 0;
            Release(Qt::RightButton, p);
            EXPECT_EQ(Pause, 0) << l.Name;
        }
    }
    // A left release over a label scatters nothing either.
    const int32_t food = S.W.Field.FoodCount;
    Release(Qt::LeftButton, {10, 415});
    EXPECT_EQ(S.W.Field.FoodCount, food);
}

TEST_F(WindowEvents, DigitsAndClicksTogether) {
    QTest::keyClick(&Win, '9');
    EXPECT_EQ(Pause, 900);
    QTest::keyClick(&Win, '5');
    EXPECT_EQ(Pause, 500);
    Release(Qt::RightButton, {100, 100});
    EXPECT_EQ(Pause, 100);
    QTest::keyClick(&Win, '3');
    Release(Qt::MiddleButton, {100, 100});
    EXPECT_EQ(Pause, 100) << "middle acts like right";
}

TEST_F(WindowEvents, ZeroEndsThePauseWithoutARepaint) {
    // Food in the grid that was never painted: a repaint would show it. Nothing but a repaint
    // touches the far corner, whatever the ticks below do.
    SetCell(S.W.Field, 200, 200, CellFood);
    QTest::keyClick(&Win, '9');
    QTest::keyClick(&Win, '0');
    EXPECT_EQ(Pause, 0);
    QTest::qWait(40);
    EXPECT_EQ(S.Shot().pixel(400, 400), PixelBlack);
    // The countdown's own end does repaint.
    QTest::keyClick(&Win, '1');
    for (int t = 0; t < 100; ++t) RunTick(S.W);
    EXPECT_EQ(Pause, 0);
    EXPECT_EQ(S.Shot().pixel(400, 400), PixelFood);
}

TEST_F(WindowEvents, LeftClickScattersPaintedFood) {
    S.W.Field.FoodCount = 1000;
    Release(Qt::LeftButton, {136, 440});  // on a divider: it reaches the window
    EXPECT_EQ(S.W.Field.FoodCount, 1000 + S.W.Params.ScatterFood);
    const int placed = FoodCells(S.W);
    EXPECT_GT(placed, 10000) << "13,200 placements, a few on the same cell";
    // Every placement was painted as it was made.
    const QImage shot = S.Shot();
    int unpainted = 0;
    for (int Y = 0; Y <= GridMax; ++Y)
        for (int X = 0; X <= GridMax; ++X)
            if (Cell(S.W.Field, X, Y) == CellFood && shot.pixel(2 * X, 2 * Y) != PixelFood) ++unpainted;
    EXPECT_EQ(unpainted, 0);

    // A budget that cannot take 13,200 more takes nothing.
    S.W.Field.FoodCount = 20000;
    Release(Qt::LeftButton, {300, 300});
    EXPECT_EQ(S.W.Field.FoodCount, 20000);
    EXPECT_EQ(FoodCells(S.W), placed);
}

TEST_F(WindowEvents, LeftClickWithNoAntStartsOneRun) {
    S.W.Pop.AntCount = 0;
    S.W.Pop.Ants.resize(1);
    S.W.Loop.Started = false;
    Release(Qt::LeftButton, {200, 200});
    ASSERT_EQ(S.W.Pop.AntCount, 1);
    EXPECT_TRUE(S.W.Loop.Started);
    const Creature ant = S.W.Pop.Ants[1];
    EXPECT_EQ(S.Shot().pixel(2 * ant.PosX + 1, 2 * ant.PosY + 1), PixelWhite);
    const uint32_t runs = S.W.Settings.Seed.RunsSeeded;
    RunTick(S.W);
    EXPECT_EQ(S.W.Settings.Seed.RunsSeeded, runs) << "the tick must not start another run";
}

TEST_F(WindowEvents, PressesMovesWheelAndResizeDoNothing) {
    const int32_t food = S.W.Field.FoodCount;
    QTest::mousePress(&Win, Qt::RightButton, Qt::NoModifier, {100, 100});
    QTest::mouseMove(&Win, {150, 150});
    QTest::mousePress(&Win, Qt::LeftButton, Qt::NoModifier, {100, 100});
    QWheelEvent wheel(QPointF(100, 100), Win.mapToGlobal(QPointF(100, 100)), QPoint(0, 120), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Win, &wheel);
    Win.resize(600, 600);
    QTest::qWait(20);
    EXPECT_EQ(Pause, 0);
    EXPECT_EQ(S.W.Field.FoodCount, food);
    EXPECT_EQ(Win.size(), QSize(450, 486));
}

// The close request ends the process at once with exit code 0. What the world looked like at
// that moment is printed from inside the handler's own event, before the window acts on it.
class CloseReporter : public QObject {
public:
    CloseReporter(const World& w) : w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close)
            std::fprintf(stderr, "at close: food count %d, food cells %d, pause %d\n", w_.Field.FoodCount,
                         FoodCells(w_), w_.Canvas.DrawPause);
        return false;
    }

private:
    const World& w_;
};

// As a window manager's close arrives: to the platform window, which asks the widget.
void RequestClose(FrmLife& win) { QCoreApplication::postEvent(win.windowHandle(), new QCloseEvent); }

TEST_F(WindowEvents, CloseEndsTheProgram) {
    EXPECT_EXIT(
        {
            RequestClose(Win);
            QTest::qWait(1000);
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowEvents, CloseDuringAScatterEndsItThere) {
    EXPECT_EXIT(
        {
            CloseReporter reporter(S.W);
            Win.installEventFilter(&reporter);
            RequestClose(Win);
            QTest::qSleep(2);  // the first dot's event processing is due
            Release(Qt::LeftButton, {100, 100});
            std::_Exit(3);  // the scatter ran to its end
        },
        // The scatter books its whole amount first: the close came after it had begun.
        ::testing::ExitedWithCode(0), "at close: food count 13200, food cells [0-9]+, pause 0");
}

TEST_F(WindowEvents, CloseDuringAPauseEndsThePauseThere) {
    EXPECT_EXIT(
        {
            CloseReporter reporter(S.W);
            Win.installEventFilter(&reporter);
            QTest::keyClick(&Win, '9');
            for (int t = 0; t < 20; ++t) RunTick(S.W);
            RequestClose(Win);
            QTest::qSleep(2);  // the next turn's event processing is due
            for (int t = 0; t < 880; ++t) RunTick(S.W);  // events are still processed every turn
            std::_Exit(3);
        },
        ::testing::ExitedWithCode(0), "at close: food count [0-9]+, food cells [0-9]+, pause [1-8][0-9][0-9]\n");
}

// The program's own start: the first activation starts the endless loop; later activations
// start no other (it would run nested inside the first, which would never resume).
TEST(WindowActivation, FirstActivationStartsTheTicksOnce) {
    EXPECT_EXIT(
        {
            World w;
            SeedRunsFrom(w, 0);
            FrmLife win(w);
            QTimer::singleShot(5000, [] {
                std::fputs("still running\n", stderr);
                std::_Exit(3);
            });
            double ticksBefore = 0;
            QTimer::singleShot(300, &win, [&] {
                ticksBefore = w.Loop.Ticks;
                for (int i = 0; i < 3; ++i) {
                    QEvent off(QEvent::WindowDeactivate), on(QEvent::WindowActivate);
                    QCoreApplication::sendEvent(&win, &off);
                    QCoreApplication::sendEvent(&win, &on);
                }
                win.activateWindow();
            });
            QTimer::singleShot(600, &win, [&] {
                std::fprintf(stderr, "loops %d, ticks %.0f then %s\n", win.LoopsStarted(), ticksBefore,
                             w.Loop.Ticks > ticksBefore ? "more" : "no more");
                win.close();
            });
            win.ShowCentred();
            QApplication::exec();
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(0), "loops 1, ticks [1-9][0-9]* then more");
}

}  // namespace
