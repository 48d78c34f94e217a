/*
 * Builds the documentation address either from an environment override or from the site base plus
 * a language folder taken from the current locale. The override is accepted only as an absolute
 * http or https URL with a host.
 */
#include "app/documentation_link.h"

#include <QLocale>
#include <QtGlobal>

namespace rythmora {

QString documentationLanguagePath(const QString &languageCode) {
    if (languageCode == QLatin1String("fr")) return QString();
    if (languageCode == QLatin1String("es")) return QStringLiteral("es/");
    if (languageCode == QLatin1String("ru")) return QStringLiteral("ru/");
    return QStringLiteral("en/");
}

namespace {

std::optional<QUrl> acceptedOverride(const std::optional<QString> &value) {
    // The value is trimmed first, so a value made only of spaces counts as unset.
    if (!value || value->trimmed().isEmpty()) return std::nullopt;
    const QUrl url(value->trimmed(), QUrl::StrictMode);
    // Refuses relative paths and also an address with a scheme but no host, such as http:docs.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) return std::nullopt;
    // QUrl keeps schemes in lower case.
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) return std::nullopt;
    return url;
}

} // namespace

QUrl documentationURL(const std::optional<QString> &environmentValue, const QString &languageCode,
                      const QString &siteBase) {
    if (auto url = acceptedOverride(environmentValue)) return *url;
    // The base ends in a slash, so "fr" gives the base itself and "de" gives the base followed by
    // en/.
    return QUrl(siteBase + documentationLanguagePath(languageCode));
}

QString currentLanguageCode() {
    const QLocale locale;
    // The C locale has no ISO code, so it gives an empty code, which leads to the English pages.
    if (locale.language() == QLocale::C || locale.language() == QLocale::AnyLanguage) return QString();
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1);
}

QUrl documentationURL() {
    std::optional<QString> value;
    if (qEnvironmentVariableIsSet(kDocumentationURLVariable))
        value = qEnvironmentVariable(kDocumentationURLVariable);
    return documentationURL(value, currentLanguageCode());
}

} // namespace rythmora
