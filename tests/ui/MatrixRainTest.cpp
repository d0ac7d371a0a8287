// MatrixRain: seeding, the drop cap, the trail's end, the colours and the drops tick by tick.
#include "ui/MatrixRain.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

namespace arvelon::ui {
namespace {

// Answers rand(n) from a script, in order, and records every n asked for.
struct ScriptedRandom {
    std::vector<int> answers;
    std::size_t next = 0;
    std::vector<int> asked;
};

RandomSource Scripted(const std::shared_ptr<ScriptedRandom>& script) {
    return [script](int n) {
        script->asked.push_back(n);
        const int answer =
            script->next < script->answers.size() ? script->answers[script->next++] : 0;
        EXPECT_TRUE(answer == 0 || answer < n) << "rand(" << n << ") answered " << answer;
        return answer;
    };
}

TEST(MatrixRainTest, SeedsTwoDropsPerColumnDrawingRowPeriodAndBrightnessInThatOrder) {
    auto script = std::make_shared<ScriptedRandom>();
    // Surface 31 x 71: a grid of 3 columns and 5 rows. Per drop: row, period - 1, brightness.
    script->answers = {4, 0, 10, 3, 1, 20, 2, 2, 30, 1, 0, 40, 0, 1, 50, 4, 2, 60};
    MatrixRain rain(Scripted(script));
    rain.Start(31, 71);

    EXPECT_EQ(rain.MatrixWidth(), 3);
    EXPECT_EQ(rain.MatrixHeight(), 5);
    EXPECT_EQ(rain.FrameCounter(), 0);
    const std::vector<int> askedPerDrop = {5, 3, 100};
    ASSERT_EQ(script->asked.size(), 6 * askedPerDrop.size());
    for (std::size_t i = 0; i < script->asked.size(); ++i) {
        EXPECT_EQ(script->asked[i], askedPerDrop[i % 3]) << "draw " << i;
    }
    const std::vector<Drop> expected = {{0, 4, 1, 10}, {1, 3, 2, 20}, {2, 2, 3, 30},
                                        {0, 1, 1, 40}, {1, 0, 2, 50}, {2, 4, 3, 60}};
    ASSERT_EQ(rain.Drops().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Drop& drop = rain.Drops()[i];
        EXPECT_EQ(std::tie(drop.column, drop.row, drop.period, drop.brightness),
                  std::tie(expected[i].column, expected[i].row, expected[i].period,
                           expected[i].brightness))
            << "drop " << i;
    }
}

TEST(MatrixRainTest, AWideGridStopsAt5000DropsWithoutDrawingForTheRest) {
    auto script = std::make_shared<ScriptedRandom>();
    MatrixRain rain(Scripted(script));
    rain.Start(3000 * MatrixRain::kCharWidth, 120);  // 3000 columns would want 6000 drops

    ASSERT_EQ(rain.Drops().size(), 5000u);
    EXPECT_EQ(script->asked.size(), 5000u * 3);
    EXPECT_EQ(rain.Drops()[2999].column, 2999);
    EXPECT_EQ(rain.Drops()[3000].column, 0);
    EXPECT_EQ(rain.Drops()[4999].column, 1999);
}

TEST(MatrixRainTest, ASurfaceNarrowerThanOneCellHasNoDropsButStillCountsFrames) {
    MatrixRain rain(Scripted(std::make_shared<ScriptedRandom>()));
    rain.Start(MatrixRain::kCharWidth - 1, 400);
    EXPECT_TRUE(rain.Drops().empty());
    EXPECT_TRUE(rain.Step().empty());
    EXPECT_EQ(rain.FrameCounter(), 1);
}

TEST(MatrixRainTest, TheTrailEndsFortyRowsAboveTheHeadWrappingAroundTheHeadsRun) {
    const struct {
        int outerHeight;
        int matrixHeight;
        int headRow;
        int erasedRow;
    } cases[] = {
        {400, 33, 10, 4},  {400, 33, 2, 30},  {400, 33, 0, 28},  {400, 33, 34, 28},
        {732, 61, 50, 10}, {732, 61, 10, 32}, {732, 61, 62, 22}, {732, 61, 40, 0},
        {120, 10, 5, 9},  // a grid shorter than the trail: 40 rows is 3 turns and 7 rows
    };
    for (const auto& c : cases) {
        MatrixRain rain(Scripted(std::make_shared<ScriptedRandom>()));
        rain.Start(16, c.outerHeight);
        ASSERT_EQ(rain.MatrixHeight(), c.matrixHeight) << c.outerHeight;
        const DropDraw draw = MatrixRain::Plan({1, c.headRow, 1, 50}, 'n', rain.MatrixHeight());
        EXPECT_EQ(draw.eraseTop, c.erasedRow * MatrixRain::kCharHeight)
            << "outer height " << c.outerHeight << ", head at row " << c.headRow;
        EXPECT_EQ(draw.left, MatrixRain::kCharWidth);
        EXPECT_EQ(draw.headTop, c.headRow * MatrixRain::kCharHeight);
        if (c.headRow == 0) {
            EXPECT_FALSE(draw.trailTop.has_value());
        } else {
            EXPECT_EQ(draw.trailTop, (c.headRow - 1) * MatrixRain::kCharHeight);
        }
    }
}

TEST(MatrixRainTest, HeadAndTrailColoursAreGreenTintsOfTheBrightness) {
    const struct {
        int brightness;
        Rgb head;
        Rgb trail;
    } cases[] = {
        {0, {0, 0, 0}, {0, 0, 0}},
        {1, {1, 2, 0}, {0, 0, 0}},
        {50, {74, 127, 49}, {24, 42, 16}},
        {99, {148, 252, 98}, {49, 84, 32}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatrixRain::HeadColour(c.brightness), c.head) << c.brightness;
        EXPECT_EQ(MatrixRain::TrailColour(c.brightness), c.trail) << c.brightness;
    }
}

// One column, rows 0 to 4, heads running to row 5. Drop 0 starts at row 3 with period 3,
// drop 1 at row 0 with period 1. Every drop draws on every tick, before it moves.
TEST(MatrixRainTest, DropsMoveOnTicksTheirPeriodDividesAndStartAgainAfterTheLastRow) {
    auto script = std::make_shared<ScriptedRandom>();
    script->answers = {3, 2, 50,  // drop 0: row 3, period 3, brightness 50
                       0, 0, 99,  // drop 1: row 0, period 1, brightness 99
                       // ticks 0 to 4: one character for each drop
                       0, 1, 2, 0, 1, 2, 0, 1, 2, 0,
                       // tick 5: drop 1 runs past row 5 and is given period 2, brightness 7
                       1, 2, 1, 7,
                       // tick 6: the same for drop 0, with period 1 and brightness 0
                       0, 0, 0, 2};
    MatrixRain rain(Scripted(script));
    rain.Start(MatrixRain::kCharWidth, 4 * MatrixRain::kCharHeight + 11);
    ASSERT_EQ(rain.MatrixHeight(), 4);

    const int drawnRows[7][2] = {{3, 0}, {4, 1}, {4, 2}, {4, 3}, {5, 4}, {5, 5}, {5, 0}};
    const char characters[7][2] = {{'q', 'n'}, {'d', 'q'}, {'n', 'd'}, {'q', 'n'},
                                   {'d', 'q'}, {'n', 'd'}, {'q', 'd'}};
    for (int tick = 0; tick < 7; ++tick) {
        const std::vector<DropDraw> draws = rain.Step();
        ASSERT_EQ(draws.size(), 2u);
        for (int d = 0; d < 2; ++d) {
            EXPECT_EQ(draws[d].headTop, drawnRows[tick][d] * MatrixRain::kCharHeight)
                << "tick " << tick << ", drop " << d;
            EXPECT_EQ(draws[d].character, QChar(characters[tick][d]))
                << "tick " << tick << ", drop " << d;
        }
        EXPECT_EQ(rain.FrameCounter(), tick + 1);
    }
    const Drop& first = rain.Drops()[0];
    const Drop& second = rain.Drops()[1];
    EXPECT_EQ(std::tie(first.column, first.row, first.period, first.brightness),
              std::make_tuple(0, 0, 1, 0));
    // Back at row 0 on tick 5 with period 2, it moved again on tick 6.
    EXPECT_EQ(std::tie(second.column, second.row, second.period, second.brightness),
              std::make_tuple(0, 1, 2, 7));
    EXPECT_EQ(script->next, script->answers.size());
}

}  // namespace
}  // namespace arvelon::ui
