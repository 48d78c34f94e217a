// The marker editor: its texts per mode, the label handed over exactly as typed, and the ways it
// closes without handing anything over.
#include "chart_test_support.h"
#include "charts/marker_editor_popover.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace rythmora;
using namespace rythmora::testing;

namespace {

struct Editor {
    QStringList saved;
    int dismissed = 0;
    std::unique_ptr<ChronogramMarkerEditor> widget;

    explicit Editor(const ChronogramMarker &marker, MarkerEditorMode mode = MarkerEditorMode::edit) {
        widget = std::make_unique<ChronogramMarkerEditor>(
            marker, mode, [this](const QString &label) { saved << label; }, [this] { ++dismissed; });
        widget->show();
        QApplication::setActiveWindow(widget.get());
    }
    QString text(const char *name) const { return widget->findChild<QLabel *>(name)->text(); }
};

} // namespace

TEST(MarkerEditor, TitleAndSaveButtonFollowTheMode) {
    const struct {
        MarkerEditorMode mode;
        const char *title, *save;
    } cases[] = {{MarkerEditorMode::create, "New Marker", "Add"},
                 {MarkerEditorMode::edit, "Edit Marker", "Modify"}};
    for (const auto &c : cases) {
        Editor editor(makeMarker(10), c.mode);
        EXPECT_EQ(editor.text("markerEditorTitle"), c.title);
        EXPECT_EQ(editor.widget->saveButton()->text(), c.save);
        EXPECT_EQ(editor.widget->cancelButton()->text(), "Cancel");
        EXPECT_EQ(editor.widget->labelField()->placeholderText(), "Marker label");
        EXPECT_GE(editor.widget->width(), 260);
    }
    EXPECT_EQ(markerEditorModeText(MarkerEditorMode::create, "a", "b"), "a");
    EXPECT_EQ(markerEditorModeText(MarkerEditorMode::edit, "a", "b"), "b");
}

TEST(MarkerEditor, ShowsTheMarkersTimeInMinutesAndSeconds) {
    const struct {
        double seconds;
        const char *text;
    } cases[] = {{75.9, "01:15"}, {0, "00:00"}, {3725, "62:05"}, {59.99, "00:59"}};
    for (const auto &c : cases)
        EXPECT_EQ(Editor(makeMarker(c.seconds)).text("markerEditorTime"), c.text);
}

TEST(MarkerEditor, StartsWithTheLabelAndTheFocusInTheField) {
    Editor editor(makeMarker(10, "Standing"));
    EXPECT_EQ(editor.widget->labelField()->text(), "Standing");
    EXPECT_TRUE(QTest::qWaitFor([&] { return editor.widget->labelField()->hasFocus(); }));
}

TEST(MarkerEditor, ReturnOrTheSaveButtonHandsTheLabelOverAsTyped) {
    const struct {
        const char *name;
        const char *typed;
        std::function<void(ChronogramMarkerEditor &)> confirm;
    } cases[] = {
        {"return in the field", "  two words ",
         [](ChronogramMarkerEditor &e) { QTest::keyClick(e.labelField(), Qt::Key_Return); }},
        {"enter in the field", "x",
         [](ChronogramMarkerEditor &e) { QTest::keyClick(e.labelField(), Qt::Key_Enter); }},
        {"save button", "  a;b  ", [](ChronogramMarkerEditor &e) { e.saveButton()->click(); }},
        {"return on a button", "y",
         [](ChronogramMarkerEditor &e) { QTest::keyClick(e.cancelButton(), Qt::Key_Return); }},
        {"empty label", "", [](ChronogramMarkerEditor &e) { e.saveButton()->click(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Editor editor(makeMarker(10));
        QTest::keyClicks(editor.widget->labelField(), c.typed);
        c.confirm(*editor.widget);
        // Exactly once, even though the field passes its Return on to the editor.
        EXPECT_EQ(editor.saved, QStringList{c.typed});
        EXPECT_EQ(editor.dismissed, 1);
    }
}

TEST(MarkerEditor, EscapeAndCancelCloseWithoutSaving) {
    for (const bool escape : {true, false}) {
        Editor editor(makeMarker(10, "Keep"));
        QTest::keyClicks(editor.widget->labelField(), " more");
        if (escape)
            QTest::keyClick(editor.widget->labelField(), Qt::Key_Escape);
        else
            editor.widget->cancelButton()->click();
        EXPECT_TRUE(editor.saved.isEmpty());
        EXPECT_EQ(editor.dismissed, 1);
        // A later confirm of the same editor does nothing more.
        editor.widget->saveButton()->click();
        EXPECT_TRUE(editor.saved.isEmpty());
    }
}

TEST(MarkerEditorPopover, ClosesOnceWhateverClosesIt) {
    for (const int way : {0, 1, 2}) {
        QWidget anchor;
        anchor.resize(200, 100);
        anchor.show();
        QStringList saved;
        // Closing deletes it, possibly while the outside click is still being delivered.
        QPointer<MarkerEditorPopover> popover = new MarkerEditorPopover(
            makeMarker(30, "L"), MarkerEditorMode::edit, {}, [&](const QString &label) { saved << label; },
            &anchor);
        int closed = 0;
        QObject::connect(popover, &MarkerEditorPopover::closed, [&] { ++closed; });
        popover->showAnchored(QRect(anchor.mapToGlobal(QPoint(50, 50)), QSize(40, 12)));
        auto *editor = qobject_cast<ChronogramMarkerEditor *>(popover->editor());
        ASSERT_TRUE(editor);
        if (way == 0) QTest::keyClick(editor->labelField(), Qt::Key_Escape);
        if (way == 1) editor->saveButton()->click();
        // Through the window system, as a click beside the popup arrives.
        if (way == 2) QTest::mouseClick(anchor.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(closed, 1) << way;
        EXPECT_EQ(saved, way == 1 ? QStringList{"L"} : QStringList{}) << way;
        EXPECT_FALSE(popover && popover->isVisible());
    }
}

TEST(DeleteMarkerAlert, TheMarkersLabelStaysOnOneLine) {
    // The toolkit would break this after "6/", which reads as a word cut in two.
    const ChronogramMarker marker{QUuid::createUuid(), 12, std::nullopt,
                                  QStringLiteral("Paced breathing 6/min")};
    QWidget parent;
    const DeleteMarkerAlert alert = makeDeleteMarkerAlert(&parent, marker);
    ASSERT_NE(alert.box, nullptr);
    alert.box->show();
    QApplication::processEvents();
    auto *label = alert.box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Paced breathing 6/mi…"));
    EXPECT_FALSE(label->wordWrap());
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->width(), metrics.horizontalAdvance(label->text())) << "the whole label is shown";
    const QMargins margins = label->contentsMargins();
    EXPECT_LT(label->sizeHint().height() - margins.top() - margins.bottom(), 2 * metrics.lineSpacing())
        << "on one line";
    alert.box->close();
}
