/*
 * Tests the spectrum tab and its power spectrum chart against a live analysis session built from a
 * synthetic resting series. Mouse events sent to the chart must drive the session's spectral
 * interaction state: the hover read-out, grabbing a cutoff, a provisional drag and its commit on
 * release. The layout tests follow the respiration preference and the size class. The image tests
 * check that the chart's kept, pre-drawn bands and its pointer-only repaints always give the same
 * pixels as a chart drawn fresh from the current state.
 */
#include "views/spectrum_tab_view.h"

#include "preferences/key_value_store.h"
#include "preferences/preferences_store.h"
#include "tests/preferences/memory_preferences.h"
#include "tests/support/drawn_image.h"
#include "tests/views/qt_printers.h"
#include "tests/views/view_test_support.h"
#include "views/band_editor_column.h"
#include "views/breathing_spectrum_section.h"
#include "views/coherence_card.h"
#include "views/power_spectrum_chart.h"

#include <QPainter>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace rythmora;

namespace {

// Members are built in declaration order, so the preferences and the 400-beat session exist before
// the tab that holds references to them; each test gets a fresh set. SetUp shows the tab at
// 1000×500 and caches the chart's plot rectangle, which the helpers below use to turn frequencies
// into pixels.
class SpectrumTabTest : public ::testing::Test {
  protected:
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    viewtest::SessionFixture fixture{viewtest::restingSeries(400)};
    ClinicalAnalysisSession &session = *fixture.session;
    SpectrumTabView tab{session, preferences};
    PowerSpectrumChartView *chart = nullptr;
    QRectF plot;

    void SetUp() override {
        tab.resize(1000, 500);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        chart = tab.findChild<PowerSpectrumChartView *>("powerSpectrumChart");
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(chart->plotRect().has_value());
        plot = *chart->plotRect();
        // The plot must be wider than 100 px so that a 0.01 Hz step spans at least 2 px (100 ×
        // 0.01 / 0.5), which keeps the frequency assertions meaningful.
        ASSERT_GT(plot.width(), 100);
    }
    // The chart position of a frequency, at mid-height of the plot.
    QPoint at(double hz, double y = -1) const {
        // The x axis is taken as linear over 0 to 0.5 Hz. For a plot with left 60 and width 800,
        // 0.28 Hz maps to 60 + 800 × 0.56 = 508. A negative y selects the plot's vertical centre.
        return QPointF(plot.left() + plot.width() * hz / 0.5, y < 0 ? plot.center().y() : y).toPoint();
    }
    // Inverse of at(). Because the point is integer, a round trip is only exact to about half a
    // pixel, about 0.0003 Hz on an 800 px plot.
    double hzAt(QPoint p) const { return 0.5 * (p.x() - plot.left()) / plot.width(); }
};

} // namespace

// 0.28 Hz is far from every cutoff, so it only inspects. 0.155 Hz lies within reach of the LF/HF
// cutoff, which starts at 0.15 Hz (see the drag test).
TEST_F(SpectrumTabTest, HoverShowsTheReadOutAndTheResizeCursorNearACutoff) {
    QTest::mouseMove(chart, at(0.28));
    ASSERT_TRUE(session.spectralInteraction().cursorInspection.has_value());
    EXPECT_NEAR(session.spectralInteraction().cursorInspection->freq, 0.28, 0.01);
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);

    QTest::mouseMove(chart, at(0.155));
    EXPECT_EQ(session.spectralInteraction().hoveredCutoff, BandCutoffBoundary::lfHf);
    EXPECT_EQ(chart->cursor().shape(), Qt::SizeHorCursor) << "set on the chart, not pushed as an override";
    // A null application override shows that the resize cursor is the chart's own cursor, so
    // leaving the chart cannot strand a global cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // Below the plot, over the axis labels: no read-out.
    QTest::mouseMove(chart, at(0.28, plot.bottom() + 8));
    EXPECT_FALSE(session.spectralInteraction().cursorInspection.has_value());
    EXPECT_EQ(chart->cursor().shape(), Qt::ArrowCursor);
}

// A press near a cutoff starts a drag. Moves change only the provisional cutoffs and the report,
// and the session's committed cutoffs change only at the release.
TEST_F(SpectrumTabTest, DraggingACutoffPreviewsThenCommitsOnRelease) {
    const QPoint press = at(0.16);
    const QPoint moved = at(0.21);
    QTest::mousePress(chart, Qt::LeftButton, {}, press);
    EXPECT_TRUE(session.spectralInteraction().isDragging(BandCutoffBoundary::lfHf)) << "grabbed at the press";
    EXPECT_FALSE(session.spectralInteraction().cursorInspection.has_value());

    // The move is built by hand so that it carries the left button as held in its buttons while
    // its own button is NoButton, as a real drag move does.
    QMouseEvent move(QEvent::MouseMove, QPointF(moved), chart->mapToGlobal(QPointF(moved)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    // Provisional cutoffs are expected to snap to hundredths of a hertz. For example, hzAt =
    // 0.2103 gives 21.03, rounded to 21, so the expected cutoff is 0.21.
    const double expected = std::round(hzAt(moved) * 100) / 100;
    EXPECT_NEAR(session.spectralInteraction().provisionalCutoffs.lfHfCutoff, expected, 1e-9);
    EXPECT_NEAR(session.bandCutoffs().lfHfCutoff, 0.15, 1e-9) << "committed only on release";
    // The report is analysed with the provisional cutoff while the stored cutoff is still 0.15, so
    // the figures update live during the drag.
    EXPECT_NEAR(session.report().bandCutoffs().lfHfCutoff, expected, 1e-9) << "the analysis follows the drag";

    QTest::mouseRelease(chart, Qt::LeftButton, {}, moved);
    EXPECT_FALSE(session.spectralInteraction().isDragging());
    EXPECT_NEAR(session.bandCutoffs().lfHfCutoff, expected, 1e-9);
    EXPECT_TRUE(session.spectralInteraction().cursorInspection.has_value())
        << "the read-out returns at the release";

    // A press far from every cutoff only hovers.
    QTest::mousePress(chart, Qt::LeftButton, {}, at(0.3));
    EXPECT_FALSE(session.spectralInteraction().isDragging());
    EXPECT_TRUE(session.spectralInteraction().cursorInspection.has_value());
    QTest::mouseRelease(chart, Qt::LeftButton, {}, at(0.3));
}

// The breathing section exists only while the respiration preference is on, in both the regular
// and the compact layout. Compact mode moves the content into a scroll area whose chart section
// keeps at least 220 px. Returning to the regular layout must leave exactly one band editor column
// at a fixed width of 270.
TEST_F(SpectrumTabTest, BreathingPartsFollowThePreferenceInBothLayouts) {
    EXPECT_EQ(tab.findChild<BreathingSpectrumSection *>(), nullptr);
    preferences.setShowRespirationAnalysis(true);
    EXPECT_NE(tab.findChild<BreathingSpectrumSection *>(), nullptr);
    tab.setHorizontalSizeClass(SizeClass::compact);
    // The size-class change is applied through the event loop, so pending events are flushed
    // before the new layout is looked up.
    QApplication::processEvents();
    auto *stack = tab.findChild<QScrollArea *>("spectrumCompactStack");
    ASSERT_NE(stack, nullptr);
    EXPECT_NE(stack->findChild<BreathingSpectrumSection *>(), nullptr);
    EXPECT_GE(stack->findChild<QWidget *>("psdChartSection")->minimumHeight(), 220);
    preferences.setShowRespirationAnalysis(false);
    EXPECT_EQ(tab.findChild<BreathingSpectrumSection *>(), nullptr);

    // A null size class restores the regular side-by-side layout.
    tab.setHorizontalSizeClass(std::nullopt);
    QApplication::processEvents();
    auto *editor = tab.findChild<QScrollArea *>("bandEditorScroll");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->width(), 270);
    EXPECT_EQ(tab.findChildren<BandEditorColumn *>().size(), 1);
}

// With no breathing data, the section shrinks to its unavailable row. The chart then fills the
// column minus a 10 px gap. For example, in a 480 px column with a 24 px row, the chart gets 446
// px, above the 408 px (85 %) floor.
TEST_F(SpectrumTabTest, ThePowerSpectrumTakesTheHeightTheBreathingRowLeaves) {
    // An imported record has no breathing data: the section is its one-line row, and the power
    // spectrum takes everything else of the column.
    preferences.setShowRespirationAnalysis(true);
    QApplication::processEvents();
    auto *section = tab.findChild<BreathingSpectrumSection *>();
    ASSERT_NE(section, nullptr);
    const QWidget *row = section->findChild<QWidget *>("breathingUnavailableRow");
    ASSERT_TRUE(row && row->isVisible());
    const QWidget *psd = tab.findChild<QWidget *>("psdChartSection");
    const QWidget *column = tab.findChild<QWidget *>("spectrumLeftColumn");
    EXPECT_EQ(section->height(), row->height());
    EXPECT_EQ(psd->height() + 10 + section->height(), column->height());
    EXPECT_GT(psd->height(), 0.85 * column->height());
}

// 140 beats of about 850 ms last about 119 s, under the 256 s threshold, so the report is flagged
// as reduced resolution and the notice shows. 400 beats last about 340 s, so the second tab hides
// it. The title row's target opacity drops to 0 while the pointer hovers the breathing rate and
// returns to 1 when the hover ends.
TEST(SpectrumTabTitleTest, ReducedResolutionNoticeAndBreathingFade) {
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    // About two minutes of beats: under the 256 s of full resolution.
    viewtest::SessionFixture shortRecord(viewtest::restingSeries(140));
    ASSERT_TRUE(shortRecord.session->report().frequencyDomain().isDegradedResolution);
    SpectrumTabView tab(*shortRecord.session, preferences);
    tab.resize(900, 400);
    tab.show();
    auto *notice = tab.findChild<QWidget *>("degradedResolutionNotice");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->toolTip(),
              "Recordings under 256s have reduced frequency resolution for LF/VLF discrimination.");

    // 0.25 Hz × 60 = 15 cycles per minute, so the two fields agree.
    RespirationMetrics breathing;
    breathing.respirationRateHz = 0.25;
    breathing.respirationRateCpm = 15;
    shortRecord.session->setRespirationMetrics(breathing);
    EXPECT_EQ(tab.titleRowTargetOpacity(), 1.0);
    // Hovering exactly at the respiration frequency is what marks the hover as being on the
    // breathing rate.
    shortRecord.session->handleSpectralHover(0.25);
    EXPECT_TRUE(shortRecord.session->spectralInteraction().isHoveringRespiration);
    EXPECT_EQ(tab.titleRowTargetOpacity(), 0.0);
    shortRecord.session->handleSpectralHover(std::nullopt);
    EXPECT_EQ(tab.titleRowTargetOpacity(), 1.0);

    viewtest::SessionFixture longRecord(viewtest::restingSeries(400));
    SpectrumTabView full(*longRecord.session, preferences);
    full.resize(900, 400);
    full.show();
    EXPECT_FALSE(full.findChild<QWidget *>("degradedResolutionNotice")->isVisible());
}

// The band editor's content must fit the viewport width both as hinted and as laid out, so the
// scroll area never clips it horizontally.
TEST_F(SpectrumTabTest, TheBandEditorFitsItsColumnWithoutBeingCut) {
    auto *editor = tab.findChild<QScrollArea *>("bandEditorScroll");
    ASSERT_NE(editor, nullptr);
    EXPECT_LE(editor->widget()->minimumSizeHint().width(), editor->viewport()->width());
    EXPECT_LE(editor->widget()->width(), editor->viewport()->width());
}

namespace {

// A resting series with a spike every 37 beats, which the strong level replaces: its spectrum at
// that level is another.
QList<double> spikedSeries() {
    // Spikes land at beats 5, 42, 79, … up to 375: 11 of the 400 beats gain 500 ms. With no
    // correction they stay in the spectrum, so switching to the strong level visibly changes the
    // chart.
    QList<double> rr = viewtest::restingSeries(400);
    for (qsizetype i = 5; i < rr.size(); i += 37)
        rr[i] += 500;
    return rr;
}

// Paints the chart through paintChart into an offscreen image of the chart's size, independent of
// the widget's own paint events.
QImage drawn(const PowerSpectrumChartView &chart) {
    return testsupport::drawnImage(chart.size(), [&chart](QPainter &painter) { chart.paintChart(painter); });
}

} // namespace

// The chart keeps its drawn bands between paints. After every change it must look exactly as a
// chart drawn from nothing, whether the change redrew the bands (a new report, a cutoff, a size,
// a colour) or only what lies over them (the pointer).
TEST(PowerSpectrumKeptBands, EveryPaintShowsTheCurrentState) {
    // One chart is kept alive across all changes. After each change it is compared with a
    // brand-new chart built from the same session, so any stale cached band shows as a pixel
    // difference.
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    viewtest::SessionFixture fixture(spikedSeries(), {.filterLevel = ArtifactCorrectionLevel::none});
    ClinicalAnalysisSession &session = *fixture.session;
    QSize size(700, 300);
    // Each call builds, sizes and shows a new chart from the session's current state. Because size
    // is captured by reference, the fresh chart follows a resize made by a change.
    auto shown = [&] {
        auto chart = std::make_unique<PowerSpectrumChartView>(session, preferences);
        chart->resize(size);
        chart->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
        return chart;
    };
    const auto kept = shown();

    // The changes are applied in order and depend on each other. The drag grab at 0.15 Hz must
    // precede its update and drop, and the cutoffs set afterwards replace the dropped value.
    const struct {
        const char *change;
        std::function<void()> apply;
    } changes[] = {
        {"the pointer over the spectrum", [&] { session.handleSpectralHover(0.1); }},
        {"the pointer moved on", [&] { session.handleSpectralHover(0.3); }},
        {"the pointer gone", [&] { session.handleSpectralHover(std::nullopt); }},
        {"a cutoff grabbed", [&] { session.handleSpectralDragStart(0.15); }},
        {"a cutoff dragged", [&] { session.handleSpectralDragUpdate(0.2); }},
        {"a cutoff dropped", [&] { session.handleSpectralDragEnd(0.2); }},
        {"cutoffs set",
         [&] {
             session.setBandCutoffs({0.03, 0.12, 0.35});
         }},
        {"another level", [&] { session.setFilterLevel(ArtifactCorrectionLevel::strong); }},
        {"a window", [&] { session.setAnalysisRange(session.beatRange(30, 250)); }},
        {"a breathing result",
         [&] {
             RespirationMetrics breathing;
             breathing.respirationRateHz = 0.25;
             breathing.respirationRateCpm = 15;
             session.setRespirationMetrics(breathing);
         }},
        {"another size",
         [&] {
             // Both the captured size and the kept chart change, so the comparison chart is built
             // at the same new size.
             size = QSize(520, 260);
             kept->resize(size);
         }},
        {"another band colour", [&] { preferences.setSpectralLfColor(QColor(10, 120, 40)); }},
        {"the whole record again", [&] { session.setAnalysisRange(std::nullopt); }},
    };
    // Each step must both match a fresh chart and differ from the previous picture. The inequality
    // catches a change that left everything unchanged, where a match would prove nothing.
    QImage before = drawn(*kept);
    for (const auto &[change, apply] : changes) {
        SCOPED_TRACE(change);
        apply();
        const QImage now = drawn(*kept);
        // The temporary chart is destroyed at the end of the statement, so every comparison uses a
        // freshly constructed one.
        EXPECT_EQ(now, drawn(*shown()));
        EXPECT_NE(now, before) << "the change was not seen";
        before = now;
    }
}

// The chart painted from its kept bands draws what its marks draw when painted at once, but for the
// rounding of laying a premultiplied image over the picture.
TEST(PowerSpectrumKeptBands, DrawsWhatTheMarksDraw) {
    // Compares the chart painted from its kept layers with its marks painted directly in one pass.
    // The hover at 0.2 Hz puts the read-out into both pictures.
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    viewtest::SessionFixture fixture(viewtest::restingSeries(400));
    ClinicalAnalysisSession &session = *fixture.session;
    PowerSpectrumChartView chart(session, preferences);
    chart.resize(700, 300);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    session.handleSpectralHover(0.2);
    const QImage marks = testsupport::drawnImage(chart.size(), [&](QPainter &painter) {
        plot::paintMarks(painter,
                         powerSpectrumChart(QRectF(chart.rect()), session.report(),
                                            session.spectralInteraction(),
                                            ClinicalTheme::Spectral::currentBandColors(preferences))
                             .marks,
                         viewSymbolPainter());
    });
    const QImage kept = drawn(chart);
    // differing only feeds the failure message. The assertion is on the largest per-channel
    // difference, which must stay within 2 levels, the rounding allowed for compositing a
    // premultiplied image.
    int differing = 0, largest = 0;
    for (int y = 0; y < kept.height(); ++y)
        for (int x = 0; x < kept.width(); ++x) {
            const QRgb a = kept.pixel(x, y), b = marks.pixel(x, y);
            if (a == b) continue;
            ++differing;
            largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(largest, 2) << differing << " pixels differ";
}

// A pointer move repaints only the read-out's old and new areas, so outside them the new chart
// must be the one before, pixel for pixel: at the plot's middle, near either end (the card
// aligned to one side), on a peak and over the axis labels the card hides.
TEST(PowerSpectrumReadout, MovingItChangesTheChartOnlyWithinItsAreas) {
    // Renders the chart's marks from the session state at each pointer position. It then checks
    // that every pixel that changed since the previous position lies inside the union of the old
    // and new read-out areas that the layers report.
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    viewtest::SessionFixture fixture(viewtest::restingSeries(400));
    ClinicalAnalysisSession &session = *fixture.session;
    const QRectF bounds(0, 0, 700, 300);
    const auto colours = ClinicalTheme::Spectral::currentBandColors(preferences);
    // Draws the whole chart from scratch on white, with the same size and colours as the area
    // computation, so pixel coordinates and rectangles line up.
    const auto fresh = [&] {
        QImage image(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        plot::paintMarks(
            painter,
            powerSpectrumChart(bounds, session.report(), session.spectralInteraction(), colours).marks,
            viewSymbolPainter());
        return image;
    };
    // Builds the chart's layers for the current state and keeps only the rectangles the pointer
    // read-out occupies.
    const auto area = [&] {
        return powerSpectrumChartLayers(bounds, session.report(), session.spectralInteraction(), colours,
                                        FormatLocale::current(), false)
            .pointerArea;
    };
    const auto peak = session.report().hfPeakPoint();
    ASSERT_TRUE(peak);
    // The positions cover the HF peak, both ends of the axis (0.01 and 0.49, where the card aligns
    // to a side), a small step from 0.01 to 0.012, and the middle.
    const QList<double> frequencies = {peak->freq, 0.01, 0.49, 0.3, 0.012, 0.26};
    session.handleSpectralHover(0.2);
    QImage shown = fresh();
    QList<QRectF> before = area();
    int compared = 0;
    for (double frequency : frequencies) {
        SCOPED_TRACE(frequency);
        // The previous state is copied before hovering, so onlyReadoutDiffers can decide whether
        // the move changed anything beyond the read-out. Only such moves are held to the area
        // rule.
        const SpectralInteractionState was = session.spectralInteraction();
        session.handleSpectralHover(frequency);
        ASSERT_TRUE(session.spectralInteraction().cursorInspection);
        const QImage now = fresh();
        const QList<QRectF> nowArea = area();
        if (onlyReadoutDiffers(was, session.spectralInteraction())) {
            ++compared;
            QRegion region;
            // Each rectangle is widened to whole pixels before joining the region, so anti-aliased
            // edges on the rectangle's border count as inside.
            for (const QRectF &rect : before + nowArea)
                region += rect.toAlignedRect();
            int outside = 0;
            for (int y = 0; y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    if (now.pixel(x, y) != shown.pixel(x, y) && !region.contains(QPoint(x, y))) ++outside;
            EXPECT_EQ(outside, 0) << "pixels changed outside the read-out's areas";
            EXPECT_NE(now, shown) << "the read-out moved";
        }
        shown = now;
        before = nowArea;
    }
    // At least 5 of the 6 moves must be read-out-only moves, so the area check cannot be skipped
    // wholesale.
    EXPECT_GE(compared, 5);
}

// A pointer move builds the chart's layers to find the read-out's new place and keeps them for the
// paint that follows. Whatever else changes before that paint must be on screen as a whole paint of
// the new state draws it, not as the kept layers were built.
TEST(PowerSpectrumReadout, AChangeBeforeThePaintOfAPointerMoveIsShown) {
    testsupport::MemoryPreferences memoryPreferences;
    PreferencesStore &preferences = memoryPreferences.store;
    // The uncorrected spiked series makes the strong-level change alter the report visibly.
    viewtest::SessionFixture fixture(spikedSeries(), {.filterLevel = ArtifactCorrectionLevel::none});
    ClinicalAnalysisSession &session = *fixture.session;
    PowerSpectrumChartView chart(session, preferences);
    chart.resize(700, 300);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    // Several passes of the event loop let posted update requests and the resulting paints
    // complete before the screen is read.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    // The offscreen platform's grab reads the window's backing store: what was painted into it.
    const auto shown = [&] {
        return chart.screen()->grabWindow(chart.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };

    const struct {
        const char *change;
        std::function<void()> apply;
    } changes[] = {
        {"nothing else", [] {}},
        {"the pointer moved again", [&] { session.handleSpectralHover(0.35); }},
        {"a cutoff grabbed", [&] { session.handleSpectralDragStart(0.15); }},
        {"another report", [&] { session.setFilterLevel(ArtifactCorrectionLevel::strong); }},
        {"another colour of the band under the pointer",
         [&] { preferences.setSpectralHfColor(QColor(10, 120, 40)); }},
        {"another size", [&] { chart.resize(640, 280); }},
    };
    // Each round restores a baseline (no drag, pointer at 0.2 Hz, fully painted), moves the
    // pointer to 0.3 Hz, and applies one more change before that move's paint happens. What then
    // reaches the screen must equal a forced full repaint of the same state.
    for (const auto &[change, apply] : changes) {
        SCOPED_TRACE(change);
        // The "a cutoff grabbed" change leaves a drag open, which is ended here so the next round
        // starts from plain hover.
        if (session.spectralInteraction().isDragging()) session.handleSpectralDragEnd(0.15);
        session.handleSpectralHover(0.2);
        chart.repaint();
        settle();
        session.handleSpectralHover(0.3); // the read-out alone moves
        apply();
        settle();
        const QImage afterMove = shown();
        chart.repaint();
        settle();
        EXPECT_EQ(afterMove, shown());
    }
}
