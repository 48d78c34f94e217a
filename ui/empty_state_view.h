// An empty state: a large symbol, a title, a one-sentence description in the secondary colour
// and, where there is one, a single action button, centred in the space it is given.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace rythmora {

class EmptyStateView : public QWidget {
    Q_OBJECT

  public:
    enum class ActionStyle {
        none,
        bordered,          // a plain push button
        borderedProminent, // filled with the accent colour
    };

    static constexpr int kSymbolSize = 48;
    // The description wraps at this width.
    static constexpr int kDescriptionWidth = 480;
    static constexpr const char *kTitleName = "emptyStateTitle";
    static constexpr const char *kDescriptionName = "emptyStateDescription";
    static constexpr const char *kSymbolName = "emptyStateSymbol";

    explicit EmptyStateView(QWidget *parent = nullptr);

    void setContent(const QString &symbol, const QString &title, const QString &description);
    // The button takes the given object name; ActionStyle::none hides it.
    void setAction(const QString &title, ActionStyle style, const QString &objectName);

    QString symbol() const { return symbol_; }
    QString title() const;
    QString description() const;
    QPushButton *actionButton() const { return action_; }

  signals:
    void actionTriggered();

  private:
    class SymbolView;

    QString symbol_;
    SymbolView *symbolView_ = nullptr;
    QLabel *title_ = nullptr;
    QLabel *description_ = nullptr;
    QPushButton *action_ = nullptr;
};

} // namespace rythmora
