// VisualStyle: reads a style's palette and style sheet from the resources and applies them.
#include "platformwidgets/VisualStyle.h"

#include <QApplication>
#include <QFile>
#include <QMetaEnum>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <memory>
#include <optional>

#include "platformwidgets/Dialogs.h"

namespace arvelon::widgets {

namespace {

std::optional<QString> ReadResourceText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

// One palette line, "[Group:]Role #rrggbb"; false when any part of it is unknown.
bool ApplyPaletteLine(const QString& line, QPalette& palette) {
    const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
    if (fields.size() != 2) {
        return false;
    }
    const QColor color = QColor::fromString(fields[1]);
    QStringList target = fields[0].split(u':');
    bool ok = color.isValid() && target.size() <= 2;
    auto group = QPalette::All;
    if (ok && target.size() == 2) {
        const int value = QMetaEnum::fromType<QPalette::ColorGroup>().keyToValue(
            target.takeFirst().toLatin1().constData(), &ok);
        ok = ok && (value == QPalette::Active || value == QPalette::Inactive ||
                    value == QPalette::Disabled);
        group = static_cast<QPalette::ColorGroup>(value);
    }
    const int role = ok ? QMetaEnum::fromType<QPalette::ColorRole>().keyToValue(
                              target.first().toLatin1().constData(), &ok)
                        : -1;
    if (!ok || role == QPalette::NColorRoles) {
        return false;
    }
    palette.setColor(group, static_cast<QPalette::ColorRole>(role), color);
    return true;
}

// Applies the palette text line by line; empty lines and lines starting with ';' are skipped.
// Returns the number of the first bad line, or 0 when all are good.
int ApplyPaletteText(const QString& text, QPalette& palette) {
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (!line.isEmpty() && !line.startsWith(u';') && !ApplyPaletteLine(line, palette)) {
            return i + 1;
        }
    }
    return 0;
}

// Reads and checks the whole style before anything is applied, so that a failure leaves the
// current look untouched. Returns the reason on failure.
std::optional<QString> LoadStyle(const QString& name, QString& sheet, QPalette& palette) {
    const QString base = QStringLiteral(":/styles/") + name;
    // A name that reaches outside the style folder is no style of ours.
    if (name.isEmpty() || name.contains(u'/') || !QFile::exists(base + QStringLiteral(".qss"))) {
        return QStringLiteral("Style \"%1\" not found.").arg(name);
    }
    const auto sheetText = ReadResourceText(base + QStringLiteral(".qss"));
    const auto paletteText = ReadResourceText(base + QStringLiteral(".palette"));
    if (!sheetText || !paletteText) {
        return QStringLiteral("Style \"%1\" can't be read.").arg(name);
    }
    if (const int line = ApplyPaletteText(*paletteText, palette); line != 0) {
        return QStringLiteral("Style \"%1\" has a bad colour in line %2 of its palette.")
            .arg(name)
            .arg(line);
    }
    sheet = *sheetText;
    return std::nullopt;
}

}  // namespace

bool ApplyVisualStyle(const QString& name, bool showErrorDialog) {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette = fusion->standardPalette();
    QString sheet;
    if (const auto error = LoadStyle(name, sheet, palette)) {
        if (showErrorDialog) {
            ShowErrorBox(nullptr, *error);
        }
        return false;
    }
    // setStyle resets the palette to the style's own, so the palette comes after it; the sheet
    // comes last so that it is resolved against the new palette.
    QApplication::setStyle(fusion.release());
    QApplication::setPalette(palette);
    qApp->setStyleSheet(sheet);
    return true;
}

}  // namespace arvelon::widgets
