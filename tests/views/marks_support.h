// Finding the marks of a chart by their role.
#pragma once

#include "charts/plot_marks.h"

#include <QString>

#include <variant>
#include <vector>

namespace viewtest {

template <class T> std::vector<T> marksOf(const rythmora::plot::Marks &marks, const QString &role) {
    std::vector<T> found;
    for (const rythmora::plot::Mark &mark : marks)
        if (const T *m = std::get_if<T>(&mark); m && m->role == role) found.push_back(*m);
    return found;
}

// The roles in drawing order, clip changes left out.
inline QStringList rolesInOrder(const rythmora::plot::Marks &marks) {
    QStringList roles;
    for (const rythmora::plot::Mark &mark : marks)
        std::visit(
            [&](const auto &m) {
                if constexpr (!std::is_same_v<std::decay_t<decltype(m)>, rythmora::plot::ClipMark>)
                    roles << m.role;
            },
            mark);
    return roles;
}

// The text of an annotation, its runs joined ("" for symbols).
inline QString annotationText(const rythmora::plot::AnnotationMark &mark) {
    QString text;
    for (const auto &line : mark.box.lines)
        for (const auto &run : line.runs)
            if (run.kind == rythmora::plot::AnnotationRun::Kind::text) text += run.text;
    return text;
}

inline QStringList annotationSymbols(const rythmora::plot::AnnotationMark &mark) {
    QStringList names;
    for (const auto &line : mark.box.lines)
        for (const auto &run : line.runs)
            if (run.kind == rythmora::plot::AnnotationRun::Kind::symbol) names << run.text;
    return names;
}

} // namespace viewtest
