// Driving pickers the way a person does, and counting what a session publishes.
#pragma once

#include "session/clinical_analysis_session.h"
#include "views/segmented_picker.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QList>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

namespace viewtest {

// Opens the menu and clicks the item: this also reports a pick of the item already shown.
inline void chooseComboItem(QComboBox *picker, int index) {
    picker->showPopup();
    QAbstractItemView *list = picker->view();
    ASSERT_TRUE(list->isVisible());
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
}

inline void clickSegment(rythmora::SegmentedPicker *picker, int index) {
    QAbstractButton *segment = picker->button(index);
    ASSERT_NE(segment, nullptr);
    QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
}

// Which segments show as chosen.
inline QList<bool> checkedSegments(const rythmora::SegmentedPicker *picker) {
    QList<bool> checked;
    for (int i = 0; i < picker->count(); ++i)
        checked << picker->button(i)->isChecked();
    return checked;
}

// Counts the changes a session announces, one report per analysis.
struct SessionAnnouncements {
    using P = rythmora::ClinicalAnalysisSession::Property;
    QObject context; // ends the connection with the recorder
    QList<P> seen;
    explicit SessionAnnouncements(rythmora::ClinicalAnalysisSession &session) {
        QObject::connect(&session, &rythmora::ClinicalAnalysisSession::changed, &context,
                         [this](P p) { seen << p; });
    }
    int count(P p) const { return static_cast<int>(seen.count(p)); }
};

} // namespace viewtest
