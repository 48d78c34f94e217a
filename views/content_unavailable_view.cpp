/*
 * Lays out the empty state's symbol, title and description in one centred column. The getters read
 * back what the widgets currently show rather than stored copies.
 */
#include "views/content_unavailable_view.h"

#include "ui/system_colors.h"
#include "ui/text_styles.h"
#include "views/view_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace rythmora {

ContentUnavailableView::ContentUnavailableView(const QString &symbolName, const QString &title,
                                               const QString &description, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("contentUnavailable"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    // Equal stretches above and below keep the group vertically centred, however tall the view is.
    stack->addStretch(1);

    symbol_ = new SymbolLabel(symbolName, systemFont(44), secondaryForeground(), this);
    symbol_->setObjectName(QStringLiteral("unavailableSymbol"));
    stack->addWidget(symbol_, 0, Qt::AlignHCenter);
    stack->addSpacing(4);

    title_ = makeStyledLabel(title, systemFont(17, QFont::Bold), primaryForeground(), this);
    title_->setObjectName(QStringLiteral("unavailableTitle"));
    title_->setAlignment(Qt::AlignHCenter);
    // The title and description wrap within the view's width instead of widening it. Centre
    // alignment keeps each wrapped line centred as well.
    title_->setWordWrap(true);
    stack->addWidget(title_);

    description_ = makeStyledLabel(description, textFont(TextStyle::body), secondaryForeground(), this);
    description_->setObjectName(QStringLiteral("unavailableDescription"));
    description_->setAlignment(Qt::AlignHCenter);
    description_->setWordWrap(true);
    stack->addWidget(description_);
    stack->addStretch(1);
}

// Each getter asks its widget, so it reflects any later change made to that widget.
QString ContentUnavailableView::symbolName() const { return symbol_->symbolName(); }
QString ContentUnavailableView::title() const { return title_->text(); }
QString ContentUnavailableView::description() const { return description_->text(); }

} // namespace rythmora
