// How the program writes to the console. Each layer has one category, declared in its
// <layer>_log.h as <layer>Log and named "rythmora.<layer>"; a topic that needs switching on or
// off by itself gets "rythmora.<layer>.<topic>" and <layer><Topic>Log. Every line starts with the
// bracketed name of the component that prints it ("[OpenedRecordsStore] ..."), so a line found in
// a log leads to its source whatever the category.
#pragma once

#include <QLoggingCategory>
#include <QString>

namespace rythmora {

// A category as Q_DECLARE_LOGGING_CATEGORY declares it.
using LogCategory = const QLoggingCategory &(*)();

// A whole line, tag included, as a warning of the category; printed as it is, without quotes.
inline void printLine(LogCategory category, const QString &line) { qCWarning(category).noquote() << line; }

} // namespace rythmora
