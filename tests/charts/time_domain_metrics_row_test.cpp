// The metrics row: its five tiles' texts, its two layouts and its following the session.
#include "chart_test_support.h"
#include "charts/time_domain_metrics_row.h"
#include "session/clinical_analysis_session.h"
#include "session/in_memory_analysis_preferences.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

using namespace rythmora;
using namespace rythmora::testing;

// Worked roundings: mean RR 812.5 gives "813 ms" and 812.4 gives "812 ms", so mean RR shows whole
// milliseconds, while heart rate 73.96 shows one decimal, "74.0 bpm".
TEST(TimeDomainMetricsRow, TileTexts) {
    TimeDomainMetrics m;
    m.meanRR = 812.5;
    m.meanHR = 73.96;
    m.sdnn = 41.25;
    m.rmssd = 38.04;
    m.pNN50 = 12.35;
    m.nn50 = 17;
    const QList<MetricTile> tiles = timeDomainTiles(m);
    const QList<MetricTile> expected{
        {"Mean RR", "813 ms", "Mean R-R"},
        {"Mean HR", "74.0 bpm", "Average heart rate"},
        // 41.25 and 12.35 are not exact in binary: 41.25 is, and rounds to even at one decimal.
        {"SDNN", "41.2 ms", "Overall variability"},
        {"RMSSD", "38.0 ms", "Cardiac vagal modulation"},
        {"pNN50", "12.3 %", "17 jumps > 50 ms"},
    };
    EXPECT_EQ(tiles, expected);

    m.meanRR = 812.4;
    EXPECT_EQ(timeDomainTiles(m)[0].value, "812 ms");
    // A NaN mean keeps its unit but shows a dash in place of the number.
    m.meanRR = std::nan("");
    EXPECT_EQ(timeDomainTiles(m)[0].value, QString::fromUtf8("— ms"));
}

TEST(TimeDomainMetricsRow, DecimalPointWhateverTheLocale) {
    // The name is copied into a string because the next setlocale call may overwrite the buffer
    // its returned pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const bool french = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    // Qt's French locale writes a decimal comma, yet the expected text keeps the point.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    TimeDomainMetrics m;
    m.meanHR = 73.96;
    EXPECT_EQ(timeDomainTiles(m)[1].value, "74.0 bpm");
    // Both locales are restored before the possible skip, so later tests run under the original
    // ones.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, previous.c_str());
    // The skip comes after the check, so the Qt-locale expectation is still evaluated when the C
    // locale is missing.
    if (!french) GTEST_SKIP() << "no French C locale here; checked under Qt's French locale only";
}

TEST(TimeDomainMetricsRow, RegularIsFiveEqualColumnsOnOneRow) {
    const QList<MetricTile> tiles = timeDomainTiles({});
    // Worked: 800 gives (800 − 72) / 5 = 145.6 per column; 232 gives 32; 60 gives a negative
    // share, so the minimum of 10 is used.
    for (double width : {800.0, 232.0, 60.0}) {
        const MetricsRowLayout layout = layoutMetricsRow(width, false, tiles);
        ASSERT_EQ(layout.tiles.size(), 5);
        // Inner width = width − 32; four gaps of 10; at least 10 per column.
        const double column = std::max(10.0, (width - 32 - 40) / 5);
        for (int i = 0; i < 5; ++i) {
            EXPECT_DOUBLE_EQ(layout.tiles[i].width(), column) << width;
            EXPECT_DOUBLE_EQ(layout.tiles[i].left(), 16 + i * (column + 10)) << width;
            EXPECT_DOUBLE_EQ(layout.tiles[i].top(), 6) << width;
        }
    }
}

// Worked: 363 gives 339 / 113 = exactly 3 columns, while 362 gives 338 / 113 ≈ 2.99, so 2 columns
// and three rows for five tiles.
TEST(TimeDomainMetricsRow, CompactWrapsIntoColumnsOfAtLeast105) {
    const QList<MetricTile> tiles = timeDomainTiles({});
    struct Case {
        double width;
        int columns;
        int rows;
    };
    // columns = floor((width − 32 + 8) / (105 + 8)), at least one.
    const Case cases[] = {{380, 3, 2}, {600, 5, 1}, {363, 3, 2}, {362, 2, 3}, {250, 2, 3}, {100, 1, 5}};
    for (const Case &c : cases) {
        const MetricsRowLayout layout = layoutMetricsRow(c.width, true, tiles);
        EXPECT_EQ(layout.columns, c.columns) << c.width;
        QList<double> tops;
        for (const QRectF &r : layout.tiles) {
            if (!tops.contains(r.top())) tops << r.top();
            // A single column may be narrower than 105: at width 100 the inner width is only 68.
            if (c.columns > 1) {
                EXPECT_GE(r.width(), 105) << c.width;
            }
            // The 1e-9 slack absorbs floating-point error at the 16-point right margin.
            EXPECT_LE(r.right(), c.width - 16 + 1e-9) << c.width;
        }
        EXPECT_EQ(tops.size(), c.rows) << c.width;
        if (tops.size() > 1) {
            // Rows are 10 points apart, like the regular layout's gaps between columns.
            EXPECT_DOUBLE_EQ(tops[1], layout.tiles[0].bottom() + 10) << c.width;
        }
    }
}

TEST(TimeDomainMetricsRow, TilesHoldTheirTextsInOrder) {
    const QList<MetricTile> tiles = timeDomainTiles({});
    const MetricsRowLayout layout = layoutMetricsRow(800, false, tiles);
    // Marks are fetched by role, and each role's marks are expected in tile order, one per tile.
    const plot::Marks marks = buildMetricsRowMarks(tiles, layout);
    EXPECT_EQ(marksOf<plot::RectMark>(marks, "tile").size(), 5u);
    const auto titles = marksOf<plot::TextMark>(marks, "tile-title");
    const auto values = marksOf<plot::TextMark>(marks, "tile-value");
    const auto captions = marksOf<plot::TextMark>(marks, "tile-caption");
    ASSERT_EQ(titles.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(titles[i]->text, tiles[i].title);
        const QRectF tile = layout.tiles[i];
        // Title, value and caption stacked inside the tile's 8-point padding.
        EXPECT_DOUBLE_EQ(titles[i]->anchor.x(), tile.left() + 8);
        EXPECT_DOUBLE_EQ(titles[i]->anchor.y(), tile.top() + 8);
        EXPECT_GT(values[i]->anchor.y(), titles[i]->anchor.y());
        EXPECT_GT(captions[i]->anchor.y(), values[i]->anchor.y());
        EXPECT_LE(plot::textMarkRect(*captions[i]).bottom(), tile.bottom() - 8 + 1e-6);
    }
}

TEST(TimeDomainMetricsRow, FollowsTheSessionsReport) {
    QList<double> rr;
    for (int i = 0; i < 300; ++i)
        rr << 800 + 40 * std::sin(i * 0.7) + (i == 150 ? 900 : 0);
    InMemoryAnalysisPreferences prefs;
    ClinicalAnalysisSession session(rr, prefs);
    TimeDomainMetricsRow row;
    row.setSession(&session);
    EXPECT_EQ(row.tiles(), timeDomainTiles(session.report().timeDomain()));
    const QList<MetricTile> before = row.tiles();
    session.setFilterLevel(ArtifactCorrectionLevel::strong); // removes the long interval
    // The row is not told of the change; it must follow the session's update itself.
    EXPECT_NE(row.tiles(), before);
    EXPECT_EQ(row.tiles(), timeDomainTiles(session.report().timeDomain()));
    row.setSession(nullptr);
    // Without a session the row shows the zero metrics' tiles.
    EXPECT_EQ(row.tiles(), timeDomainTiles(TimeDomainMetrics::zero()));
}
