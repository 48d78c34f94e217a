/*
 * Checks that ElidedLabel shows its whole text at exactly its size hint, and that at half that
 * width it cuts on the side its elide mode names. Both modes take the same path through setText,
 * resize and shownText.
 */
#include "ui/elided_label.h"

#include <gtest/gtest.h>

namespace rythmora {
namespace {

TEST(ElidedLabel, ShortensWhereItsModeSaysAndNeverAtItsOwnSizeHint) {
    const QString path = QStringLiteral("/home/ann/Documents/Recordings/2026/December/RR_2026-12-16.txt");
    struct Row {
        Qt::TextElideMode mode;
        bool keepsHead;
        bool keepsTail;
    };
    // ElideRight keeps only the head, while ElideMiddle keeps both head and tail, so a cut on the
    // wrong side fails the startsWith or endsWith check.
    for (const Row row : {Row{Qt::ElideRight, true, false}, Row{Qt::ElideMiddle, true, true}}) {
        ElidedLabel label(row.mode);
        label.setText(path);
        // The whole text fits at the width the label asks for, fractional advances included.
        label.resize(label.sizeHint());
        EXPECT_EQ(label.shownText(), path) << row.mode;

        label.resize(label.sizeHint().width() / 2, label.sizeHint().height());
        const QString shown = label.shownText();
        EXPECT_LT(shown.size(), path.size()) << row.mode;
        EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << row.mode;
        EXPECT_EQ(shown.startsWith(QStringLiteral("/home/ann")), row.keepsHead) << row.mode;
        EXPECT_EQ(shown.endsWith(QStringLiteral(".txt")), row.keepsTail) << row.mode;
    }
    // A default label uses ElideRight and, with no text, hints a width of zero.
    ElidedLabel empty;
    EXPECT_EQ(empty.elideMode(), Qt::ElideRight);
    EXPECT_EQ(empty.sizeHint().width(), 0);
}

} // namespace
} // namespace rythmora
