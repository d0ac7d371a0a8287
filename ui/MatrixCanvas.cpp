// MatrixCanvas: black surface, cell font and the drawing of one tick.
#include "ui/MatrixCanvas.h"

#include <QFontMetrics>
#include <QPainter>

#include "platformwidgets/Fonts.h"

namespace arvelon::ui {

namespace {

// The largest size of `face` whose ascent and descent together fit the cell height, so that a
// glyph's cell, internal leading included, is at most one cell high.
QFont CellFont(const QString& face) {
    QFont font = widgets::Face(face, MatrixRain::kCharHeight);
    for (int pixels = MatrixRain::kCharHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).height() <= MatrixRain::kCharHeight) {
            break;
        }
    }
    return font;
}

QRect Cell(int left, int top) {
    return {left, top, MatrixRain::kCharWidth, MatrixRain::kCharHeight};
}

void DrawGlyph(QPainter& painter, int left, int top, QChar character, Rgb colour) {
    const QRect cell = Cell(left, top);
    painter.fillRect(cell, Qt::black);
    painter.setPen(QColor(colour.red, colour.green, colour.blue));
    // A rectangle clips the text to it.
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop, QString(character));
}

}  // namespace

MatrixCanvas::MatrixCanvas(const QString& face) : font_(CellFont(face)) {}

void MatrixCanvas::Reset(QSize size, qreal devicePixelRatio) {
    image_ = QImage(size * devicePixelRatio, QImage::Format_RGB32);
    image_.setDevicePixelRatio(devicePixelRatio);
    image_.fill(Qt::black);
}

void MatrixCanvas::Draw(const std::vector<DropDraw>& draws) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(&image_);
    painter.setFont(font_);
    for (const DropDraw& draw : draws) {
        painter.fillRect(Cell(draw.left, draw.eraseTop), Qt::black);
        if (draw.trailTop) {
            DrawGlyph(painter, draw.left, *draw.trailTop, draw.character, draw.trailColour);
        }
        DrawGlyph(painter, draw.left, draw.headTop, draw.character, draw.headColour);
    }
}

}  // namespace arvelon::ui
