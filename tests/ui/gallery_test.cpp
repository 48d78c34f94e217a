// A sheet of every symbol and text style, grabbed offscreen. With RYTHMORA_UI_GALLERY set to a
// file path the sheet is saved there as PNG, to look at what the kit draws.
#include "ui/symbols.h"
#include "ui/text_styles.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace rythmora {
namespace {

// Gives each TextStyle a label for its sample line. The empty return is reached only for a value
// outside the enum.
const char *styleName(TextStyle style) {
    switch (style) {
    case TextStyle::title:
        return "title";
    case TextStyle::headline:
        return "headline";
    case TextStyle::body:
        return "body";
    case TextStyle::callout:
        return "callout";
    case TextStyle::subheadline:
        return "subheadline";
    case TextStyle::footnote:
        return "footnote";
    case TextStyle::caption:
        return "caption";
    case TextStyle::caption2:
        return "caption2";
    }
    return "";
}

TEST(UiGallery, ShowsEverySymbolAndTextStyle) {
    registerApplicationFonts();
    QWidget sheet;
    sheet.setObjectName(QStringLiteral("uiGallery"));
    sheet.setAutoFillBackground(true);
    auto *column = new QVBoxLayout(&sheet);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    // Symbols fill columns of 24 rows, and each symbol takes five grid columns: three icons, its
    // name and one empty gap. Symbol 30 therefore lands in row 30 % 24 = 6, starting at grid
    // column (30 / 24) × 5 = 5.
    const QStringList names = symbolNames();
    // The invalid QColor in the first slot selects the untinted overload, which is drawn at 20×20.
    // The two tints are drawn at 13×13.
    const QList<QColor> tints{QColor(), QColor(0xFF, 0x3B, 0x30), QColor(0x34, 0xC7, 0x59)};
    int row = 0;
    for (const QString &name : names) {
        const int r = row % 24;
        const int c = (row / 24) * 5;
        for (int t = 0; t < tints.size(); ++t) {
            auto *icon = new QLabel;
            const QIcon symbol = tints[t].isValid() ? symbolIcon(name, tints[t]) : symbolIcon(name);
            icon->setPixmap(symbol.pixmap(t == 0 ? QSize(20, 20) : QSize(13, 13)));
            grid->addWidget(icon, r, c + t);
        }
        auto *label = new QLabel(name);
        label->setFont(textFont(TextStyle::caption));
        grid->addWidget(label, r, c + 3);
        ++row;
    }
    for (TextStyle style : kAllTextStyles) {
        auto *label = new QLabel(
            QStringLiteral("%1 \u2014 Breathing influence 0.15 Hz, 1/5/24, 3:07\u202FPM, 85\u00A0%, "
                           "\u00E9t\u00E9 \u2264 \u2022 ms\u00B2")
                .arg(QString::fromLatin1(styleName(style))));
        label->setFont(textFont(style));
        column->addWidget(label);
    }
    auto *mono = new QLabel(QStringLiteral("monospaced 11 semibold: 01:15  62:05  123.4"));
    mono->setFont(systemFont(11, QFont::DemiBold, FontDesign::monospaced));
    column->addWidget(mono);
    auto *small = new QLabel(QStringLiteral("system 7: Uncalibrated 12.5\u2013 60 ms"));
    small->setFont(systemFont(7));
    column->addWidget(small);
    // adjustSize gives the sheet its layout's size before the grab. The size checks catch a sheet
    // that laid out nothing.
    sheet.adjustSize();
    const QPixmap pixmap = sheet.grab();
    EXPECT_GT(pixmap.width(), 300);
    EXPECT_GT(pixmap.height(), 300);
    // The sheet is saved only when the variable holds a non-empty path, and a failed save fails
    // the test.
    if (const char *path = std::getenv("RYTHMORA_UI_GALLERY"); path && *path) {
        EXPECT_TRUE(pixmap.save(QString::fromLocal8Bit(path)));
    }
}

} // namespace
} // namespace rythmora
