// MatrixCanvas: the surface that keeps the falling characters between repaints of the window.
#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <vector>

#include "ui/MatrixRain.h"

namespace arvelon::ui {

// Drops are drawn opaquely: each glyph's cell is blacked out before the glyph goes on it, and
// a glyph never leaves its 8 x 12 cell.
class MatrixCanvas {
  public:
    // `face` is the family of the window's font; the size is chosen to fill a 12-pixel cell.
    explicit MatrixCanvas(const QString& face);

    // An all-black surface of `size` logical pixels for a screen of `devicePixelRatio`.
    void Reset(QSize size, qreal devicePixelRatio);
    void Draw(const std::vector<DropDraw>& draws);

    const QImage& Image() const { return image_; }

  private:
    QImage image_;
    QFont font_;
};

}  // namespace arvelon::ui
