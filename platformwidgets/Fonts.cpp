// Fonts: application fonts, substitutions and the handing down of fonts to controls.
#include "platformwidgets/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFontDatabase>
#include <QWidget>

namespace arvelon::widgets {

namespace {

// Under a style sheet Qt gives a control without a font of its own the application's font, not
// its parent's. As each control is polished, before the style sheet sees it, this gives it the
// parent's font instead; windows keep the application's font, as they do without a style sheet.
class FontInheritance : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            QWidget* parent = widget->parentWidget();
            if (parent != nullptr && !widget->isWindow() &&
                !widget->testAttribute(Qt::WA_SetFont)) {
                widget->setFont(parent->font());
            }
        }
        return false;
    }
};

}  // namespace

QFont Face(const QString& family, int pixelSize, bool bold, bool underline) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setUnderline(underline);
    // A bitmap face has strikes at a few device sizes only; scaled, it is drawn at the nearest
    // strike, tiny and spaced out.
    font.setStyleStrategy(QFont::ForceOutline);
    return font;
}

QFont TahomaFont(int pixelSize, bool bold, bool underline) {
    return Face(kTahoma, pixelSize, bold, underline);
}

void SetUpFonts() {
    // The MS Sans Serif of the same folder is a bitmap face and is left out on purpose.
    const QDir folder("/usr/share/wine/fonts");
    for (const QString& file : folder.entryList({"tahoma*.ttf"}, QDir::Files)) {
        QFontDatabase::addApplicationFont(folder.filePath(file));
    }
    QFont::insertSubstitutions("MS Sans Serif", {"Tahoma", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Tahoma", {"DejaVu Sans", "Sans Serif"});

    QFont standard = QApplication::font();
    standard.setStyleStrategy(QFont::ForceOutline);
    QApplication::setFont(standard);

    qApp->installEventFilter(new FontInheritance(qApp));
}

}  // namespace arvelon::widgets
