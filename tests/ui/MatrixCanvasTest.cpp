// MatrixCanvas: drops drawn opaquely into their own cells, and erasing that needs no brightness.
#include "ui/MatrixCanvas.h"

#include <gtest/gtest.h>

#include <QColor>

namespace arvelon::ui {
namespace {

constexpr int kW = MatrixRain::kCharWidth;
constexpr int kH = MatrixRain::kCharHeight;

// Pixels of the cell at (column, row) that are not black.
int LitPixels(const QImage& image, int column, int row) {
    int lit = 0;
    for (int y = row * kH; y < (row + 1) * kH; ++y) {
        for (int x = column * kW; x < (column + 1) * kW; ++x) {
            lit += image.pixelColor(x, y) != Qt::black ? 1 : 0;
        }
    }
    return lit;
}

bool GreenTinted(const QImage& image, int column, int row) {
    for (int y = row * kH; y < (row + 1) * kH; ++y) {
        for (int x = column * kW; x < (column + 1) * kW; ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.green() < c.red() || c.green() < c.blue()) {
                return false;
            }
        }
    }
    return true;
}

TEST(MatrixCanvasTest, GlyphsStayInTheirCellsAndAnUnlitDropStillErasesItsTrailEnd) {
    MatrixCanvas canvas("Tahoma");
    canvas.Reset({3 * kW, 6 * kH}, 1.0);
    // A bright drop in column 1: trail character in row 1, head in row 2.
    canvas.Draw({MatrixRain::Plan({1, 2, 1, 99}, 'd', 5)});
    const QImage& image = canvas.Image();
    ASSERT_GT(LitPixels(image, 1, 1), 0);
    ASSERT_GT(LitPixels(image, 1, 2), 0);
    EXPECT_TRUE(GreenTinted(image, 1, 1));
    EXPECT_TRUE(GreenTinted(image, 1, 2));
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(LitPixels(image, 0, row) + LitPixels(image, 2, row), 0) << "row " << row;
    }

    // A drop of brightness 0 at row 0: on a grid of 5 rows its trail ends on row 2.
    canvas.Draw({MatrixRain::Plan({1, 0, 1, 0}, 'q', 5)});
    EXPECT_EQ(LitPixels(canvas.Image(), 1, 2), 0);
    EXPECT_GT(LitPixels(canvas.Image(), 1, 1), 0);
}

}  // namespace
}  // namespace arvelon::ui
