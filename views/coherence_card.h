// The breathing–R-R coherence card: whether breathing explains the power in the LF band, as a
// verdict with its symbol, headline and caption, three summary figures and the state of the
// measurement. Absent while the report has no coherence result. Reads the session; changes nothing.
#pragma once

#include "views/filled_box.h"

#include <QList>

class QLabel;

namespace rythmora {

class ClinicalAnalysisSession;
class SymbolLabel;

class CoherenceCard : public FilledBox {
    Q_OBJECT

  public:
    explicit CoherenceCard(ClinicalAnalysisSession &session, QWidget *parent = nullptr);

  private:
    void refresh();

    ClinicalAnalysisSession &session_;
    SymbolLabel *icon_;
    QLabel *headline_;
    QLabel *caption_;
    QWidget *rows_;
    QList<QLabel *> rowLabels_;
    QList<QLabel *> rowValues_;
    QWidget *footnote_;
    QWidget *staleBadge_;
    QLabel *segmentLabel_;
};

} // namespace rythmora
