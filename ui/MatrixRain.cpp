// MatrixRain: drops, ticks and the drawing arithmetic of the falling characters.
#include "ui/MatrixRain.h"

#include <chrono>
#include <iterator>
#include <random>

namespace arvelon::ui {

namespace {

// The animation's alphabet.
constexpr char16_t kMatrixChars[] = u"qnd";
// The array size counts the literal's terminating null, so one is subtracted: a three-character
// alphabet gives 3, and a random index from 0 to 2 never picks the terminator.
constexpr int kMatrixCharCount = static_cast<int>(std::size(kMatrixChars)) - 1;

Rgb GreenTint(int value) {
    return {value * 150 / 255, value, value * 100 / 255};
}

}  // namespace

RandomSource ClockSeededRandom() {
    // Being static, the engine is seeded on the first call only; every source returned later
    // continues the same sequence.
    static std::mt19937 engine(static_cast<std::mt19937::result_type>(
        std::chrono::system_clock::now().time_since_epoch().count()));
    return [](int n) {
        // The distribution below needs its lower bound not to exceed its upper one, which n = 0
        // would break with the range 0 to -1.
        if (n <= 0) {
            return 0;
        }
        return std::uniform_int_distribution<int>(0, n - 1)(engine);
    };
}

MatrixRain::MatrixRain(RandomSource random) : random_(std::move(random)) {
    drops_.reserve(kMaxDrops);
}

void MatrixRain::Start(int surfaceWidth, int surfaceHeight) {
    frameCounter_ = 0;
    surfaceWidth_ = surfaceWidth;
    surfaceHeight_ = surfaceHeight;
    Reset();
}

void MatrixRain::Reset() {
    matrixWidth_ = surfaceWidth_ / kCharWidth;
    matrixHeight_ = surfaceHeight_ / kCharHeight;
    drops_.clear();
    // A surface narrower than one cell gives zero columns, so the loop adds nothing and the modulo
    // in AddDrop never divides by zero.
    for (int i = 0; i < 2 * matrixWidth_; ++i) {
        AddDrop();
    }
}

void MatrixRain::AddDrop() {
    if (static_cast<int>(drops_.size()) >= kMaxDrops) {
        return;
    }
    Drop drop;
    // With 100 columns, drops 0 and 100 both land in column 0.
    drop.column = static_cast<int>(drops_.size()) % matrixWidth_;
    drop.row = random_(matrixHeight_);
    drop.period = random_(3) + 1;
    drop.brightness = random_(100);
    drops_.push_back(drop);
}

std::vector<DropDraw> MatrixRain::Step() {
    std::vector<DropDraw> draws;
    draws.reserve(drops_.size());
    for (Drop& drop : drops_) {
        const QChar character(kMatrixChars[random_(kMatrixCharCount)]);
        // The drop is planned before it moves, so the tick shows its current row; a drop of period
        // 3 changes character every tick but advances only on frames 0, 3, 6.
        draws.push_back(Plan(drop, character, matrixHeight_));
        if (frameCounter_ % drop.period == 0) {
            Move(drop);
        }
    }
    ++frameCounter_;
    return draws;
}

void MatrixRain::Move(Drop& drop) {
    ++drop.row;
    if (drop.row > matrixHeight_ + 1) {
        drop.row = 0;
        drop.period = random_(3) + 1;
        drop.brightness = random_(100);
    }
}

DropDraw MatrixRain::Plan(const Drop& drop, QChar character, int matrixHeight) {
    // The trail's end wraps around a cycle of matrixHeight + 1 rows, the head's full run.
    const int cycle = matrixHeight + 1;
    int trailEnd = drop.row - kTrailLength;
    if (trailEnd < 0) {
        // C++ remainders keep the dividend's sign, hence the added cycle: with 10 rows, row 0
        // gives -40, then -7, then 4.
        trailEnd = (trailEnd % cycle + cycle) % cycle;
    }
    DropDraw draw;
    draw.left = drop.column * kCharWidth;
    draw.eraseTop = trailEnd * kCharHeight;
    if (drop.row > 0) {
        draw.trailTop = (drop.row - 1) * kCharHeight;
    }
    draw.headTop = drop.row * kCharHeight;
    draw.character = character;
    draw.headColour = HeadColour(drop.brightness);
    draw.trailColour = TrailColour(drop.brightness);
    return draw;
}

Rgb MatrixRain::HeadColour(int brightness) {
    return GreenTint(brightness * 255 / 100);
}

Rgb MatrixRain::TrailColour(int brightness) {
    // Brightness 99 scales to 252 for the head and 84 here, a third as bright.
    return GreenTint(brightness * 255 / 100 / 3);
}

}  // namespace arvelon::ui
