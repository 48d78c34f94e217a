// The filter bar's status badge as drawn: a mark and one line of caption text on a tinted rounded
// rectangle. It sizes itself to its text, so the bar sees a longer badge at once.
#pragma once

#include "views/workspace_filter_bar_model.h"

#include <QWidget>

namespace rythmora {

class StatusBadgeView : public QWidget {
    Q_OBJECT

  public:
    static constexpr int horizontalPadding = 8;
    static constexpr int verticalPadding = 4;
    static constexpr int spacing = 6;
    static constexpr double cornerRadius = 6;
    static constexpr double dotDiameter = 7;

    explicit StatusBadgeView(QWidget *parent = nullptr);

    void setBadge(const StatusBadge &badge);
    const StatusBadge &badge() const { return badge_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent *event) override;

  private:
    QFont textFont() const;
    QSizeF markSize() const;

    StatusBadge badge_;
};

} // namespace rythmora
