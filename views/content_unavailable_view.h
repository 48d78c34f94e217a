// The empty state of a view: a large symbol, a title and a one-sentence description, centred in the
// space it is given.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace rythmora {

class SymbolLabel;

class ContentUnavailableView : public QWidget {
    Q_OBJECT

  public:
    // The texts are shown as given (the caller looks them up).
    ContentUnavailableView(const QString &symbolName, const QString &title, const QString &description,
                           QWidget *parent = nullptr);

    QString symbolName() const;
    QString title() const;
    QString description() const;

  private:
    SymbolLabel *symbol_;
    QLabel *title_;
    QLabel *description_;
};

} // namespace rythmora
