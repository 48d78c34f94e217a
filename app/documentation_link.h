// Where "Documentation" leads: the site in the user's language, or an address the environment
// names instead (RYTHMORA_DOCS_URL, for a mirror or a local copy).
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace rythmora {

// The documentation site; it ends with "/" so that a language path can follow it.
inline constexpr const char kDocumentationSiteBase[] = "https://rythmora.org/docs/";
inline constexpr const char kDocumentationURLVariable[] = "RYTHMORA_DOCS_URL";

// The site's folder for a language code: French is the site's own root, Spanish and Russian have
// folders of their own, every other language (or none) reads the English pages.
QString documentationLanguagePath(const QString &languageCode);

// The override when it is an absolute http or https address (anything else, an empty value
// included, is ignored: the variable may not send the browser to a local file or a program's
// scheme); otherwise the site base with the language's path.
QUrl documentationURL(const std::optional<QString> &environmentValue, const QString &languageCode,
                      const QString &siteBase = QString::fromLatin1(kDocumentationSiteBase));

// The same for this process: its environment and the current locale's language.
QUrl documentationURL();

// The language code of the current locale ("fr" for fr_FR); empty for the C locale.
QString currentLanguageCode();

} // namespace rythmora
