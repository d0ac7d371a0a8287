// MatrixRain: the falling-character animation's grid and drops, ticked without any window.
#pragma once

#include <QChar>
#include <functional>
#include <optional>
#include <vector>

namespace arvelon::ui {

// rand(n): a uniformly distributed integer from 0 to n - 1, and 0 when n is 0 or less.
using RandomSource = std::function<int(int n)>;

// The program's generator, seeded from the clock once for the whole run.
RandomSource ClockSeededRandom();

struct Rgb {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const Rgb&) const = default;
};

// One falling column. Its head is at `row` and moves down on ticks that `period` divides.
struct Drop {
    int column = 0;
    int row = 0;
    int period = 1;      // 1 .. 3, 1 is the fastest
    int brightness = 0;  // 0 .. 99
};

// What one drop puts on the surface on one tick, in pixels of the surface: first the cell at
// the trail's end is blacked out, then the trail cell above the head (if any), then the head.
struct DropDraw {
    int left = 0;
    int eraseTop = 0;
    std::optional<int> trailTop;
    int headTop = 0;
    QChar character;
    Rgb headColour;
    Rgb trailColour;
    bool operator==(const DropDraw&) const = default;
};

class MatrixRain {
  public:
    static constexpr int kMaxDrops = 5000;
    static constexpr int kCharWidth = 8;
    static constexpr int kCharHeight = 12;
    static constexpr int kTrailLength = 40;

    explicit MatrixRain(RandomSource random = ClockSeededRandom());

    // Restarts the frame count and takes the surface size that the grid keeps from now on.
    void Start(int surfaceWidth, int surfaceHeight);
    // Rebuilds the grid from the size taken at the start and seeds two drops per column.
    void Reset();
    // One tick: every live drop is drawn (returned in array order), then moves if its period
    // divides the frame count.
    std::vector<DropDraw> Step();

    // DrawDrop's arithmetic for drop `drop` showing `character` on a grid of `matrixHeight` rows.
    static DropDraw Plan(const Drop& drop, QChar character, int matrixHeight);
    static Rgb HeadColour(int brightness);
    static Rgb TrailColour(int brightness);

    int MatrixWidth() const { return matrixWidth_; }
    int MatrixHeight() const { return matrixHeight_; }
    int FrameCounter() const { return frameCounter_; }
    const std::vector<Drop>& Drops() const { return drops_; }

  private:
    // Appends one drop in the next column, cyclically; ignored once kMaxDrops drops live.
    void AddDrop();
    void Move(Drop& drop);

    RandomSource random_;
    int surfaceWidth_ = 0;
    int surfaceHeight_ = 0;
    int matrixWidth_ = 0;
    int matrixHeight_ = 0;
    int frameCounter_ = 0;
    std::vector<Drop> drops_;
};

}  // namespace arvelon::ui
