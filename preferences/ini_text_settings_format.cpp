#include "preferences/ini_text_settings_format.h"

#include "preferences/preferences_log.h"

#include <QByteArrayView>
#include <QFile>
#include <QMap>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <optional>

// The text is the one QSettings::IniFormat (Qt 6) reads and writes, rule for rule, so that the
// files users already have read as before and are written back as IniFormat wrote them.
namespace rythmora {

namespace {

// ---- reading ----

constexpr unsigned kSpace = 0x1;   // \t \n \r and space
constexpr unsigned kSpecial = 0x2; // \n \r " ; = and backslash

unsigned traitsOf(char c) {
    switch (c) {
    case '\t':
    case ' ':
        return kSpace;
    case '\n':
    case '\r':
        return kSpace | kSpecial;
    case '"':
    case ';':
    case '=':
    case '\\':
        return kSpecial;
    default:
        return 0;
    }
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int octalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

struct Line {
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1; // the first "=" outside quotes, from the start of the data
};

// The next line from pos: one that a backslash or a quote carries on over line breaks;
// lines starting with ";" are skipped. False at the end of the data.
bool nextLine(QByteArrayView data, qsizetype &pos, Line &line) {
    const qsizetype size = data.size();
    bool inQuotes = false;
    line.equals = -1;
    qsizetype start = pos;
    while (start < size && (traitsOf(data[start]) & kSpace))
        ++start;
    qsizetype i = start;
    while (i < size) {
        const char c = data[i++];
        if (!(traitsOf(c) & kSpecial)) continue;
        if (c == '=') {
            if (!inQuotes && line.equals == -1) line.equals = i - 1;
        } else if (c == '\n' || c == '\r') {
            if (i == start + 1) {
                ++start;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (c == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size) {
                    const char next = data[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n')) ++i;
                }
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == start + 1) {
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                while (i < size && (traitsOf(data[i]) & kSpace))
                    ++i;
                start = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    line.start = start;
    line.length = i - start;
    return line.length > 0;
}

// A key or a section name: "\" stands for "/", "%XX" and "%UXXXX" for a character.
void appendUnescapedKey(QByteArrayView key, QString &result) {
    const QString decoded = QString::fromUtf8(key);
    const qsizetype size = decoded.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        qsizetype firstDigit = i + 1;
        qsizetype digits = 2;
        if (decoded.at(i + 1) == u'U') {
            ++firstDigit;
            digits = 4;
        }
        bool ok = false;
        const ushort code = firstDigit + digits > size
                                ? 0
                                : QStringView(decoded).sliced(firstDigit, digits).toUShort(&ok, 16);
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = firstDigit + digits;
    }
}

void chopTrailingSpaces(QString &text, qsizetype limit) {
    qsizetype n = text.size();
    while (n > limit && (text.at(n - 1) == u' ' || text.at(n - 1) == u'\t'))
        --n;
    text.truncate(n);
}

char escapedCharacter(char code) {
    switch (code) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return code;
    default:
        return 0;
    }
}

struct UnescapedValue {
    QString text;
    QStringList list; // when the value is a list ("a, b")
    bool isList = false;
};

// A value: quotes, C escapes, "\xHH…" and octal codes, UTF-8 text, and commas between the items
// of a list.
UnescapedValue unescapedValue(QByteArrayView text) {
    enum class State { skipSpaces, normal, hex, octal, end };
    UnescapedValue value;
    QString &out = value.text;
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool inQuotes = false;
    bool quoted = false;
    char16_t code = 0;
    State state = State::skipSpaces;
    while (state != State::end) {
        switch (state) {
        case State::skipSpaces:
            while (i < size && (text[i] == ' ' || text[i] == '\t'))
                ++i;
            state = State::normal;
            break;
        case State::normal: {
            qsizetype chopLimit = out.size();
            std::optional<State> next;
            while (!next && i < size) {
                const char c = text[i];
                if (c == '\\') {
                    ++i;
                    if (i >= size) {
                        next = State::end;
                        break;
                    }
                    const char escaped = text[i++];
                    if (const char plain = escapedCharacter(escaped)) {
                        out += QLatin1Char(plain);
                        next = State::normal;
                        break;
                    }
                    if (escaped == 'x') {
                        code = 0;
                        if (i >= size) {
                            next = State::end;
                            break;
                        }
                        if (hexValue(text[i]) != -1) {
                            next = State::hex;
                            break;
                        }
                    } else if (const int digit = octalValue(escaped); digit != -1) {
                        code = char16_t(digit);
                        next = State::octal;
                        break;
                    } else if (escaped == '\n' || escaped == '\r') {
                        if (i < size && (text[i] == '\n' || text[i] == '\r') && text[i] != escaped) ++i;
                    }
                    chopLimit = out.size();
                } else if (c == '"') {
                    ++i;
                    quoted = true;
                    inQuotes = !inQuotes;
                    if (!inQuotes) next = State::skipSpaces;
                } else if (c == ',' && !inQuotes) {
                    if (!quoted) chopTrailingSpaces(out, chopLimit);
                    value.isList = true;
                    value.list.append(out);
                    out.clear();
                    quoted = false;
                    ++i;
                    next = State::skipSpaces;
                } else {
                    qsizetype j = i + 1;
                    while (j < size && text[j] != '\\' && text[j] != '"' && text[j] != ',')
                        ++j;
                    out += fromUtf8(text.sliced(i, j - i));
                    i = j;
                }
            }
            if (!next) {
                if (!quoted) chopTrailingSpaces(out, chopLimit);
                next = State::end;
            }
            state = *next;
            break;
        }
        case State::hex:
        case State::octal: {
            const bool hex = state == State::hex;
            const int digit = i < size ? (hex ? hexValue(text[i]) : octalValue(text[i])) : -1;
            if (digit == -1) {
                out += QChar(code);
                state = i < size ? State::normal : State::end;
            } else {
                code = char16_t((code << (hex ? 4 : 3)) + digit);
                ++i;
            }
            break;
        }
        case State::end:
            break;
        }
    }
    if (value.isList) value.list.append(out);
    return value;
}

// A value as the store may keep it: text or bytes. None for what IniFormat would decode into any
// other type ("@Variant(…)", "@DateTime(…)", "@Rect(…)", "@Size(…)", "@Point(…)", "@Invalid()").
std::optional<QVariant> plainValue(const QString &text) {
    if (!text.startsWith(u'@')) return QVariant(text);
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QVariant(text.sliced(11).chopped(1).toLatin1());
        if (text.startsWith(QLatin1String("@String("))) return QVariant(text.sliced(8).chopped(1));
        for (const char *typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (text.startsWith(QLatin1String(typed))) return std::nullopt;
        if (text == QLatin1String("@Invalid()")) return std::nullopt;
    }
    if (text.startsWith(QLatin1String("@@"))) return QVariant(text.sliced(1));
    return QVariant(text);
}

std::optional<QVariant> plainValue(const QStringList &items) {
    const bool typed = std::any_of(items.cbegin(), items.cend(), [](const QString &item) {
        return item.startsWith(u'@') && !item.startsWith(QLatin1String("@@"));
    });
    if (!typed) {
        QStringList texts = items;
        for (QString &item : texts)
            if (item.startsWith(u'@')) item.remove(0, 1);
        return QVariant(texts);
    }
    QVariantList values;
    for (const QString &item : items) {
        const auto plain = plainValue(item);
        if (!plain) return std::nullopt;
        values.append(*plain);
    }
    return QVariant(values);
}

bool readIniText(QIODevice &device, QSettings::SettingsMap &map) {
    const QByteArray bytes = device.readAll();
    const QByteArrayView data(bytes);

    // Each section's lines, joined where a section comes back, by "" (General) or "name/".
    QMap<QString, QByteArray> sections;
    QString current;
    qsizetype currentStart = 0;
    const auto keepSection = [&](qsizetype end) {
        QByteArray &lines = sections[current];
        if (!lines.isEmpty()) lines.append('\n');
        lines += data.sliced(currentStart, end - currentStart);
    };
    // A byte order mark is passed over when looking for sections, but stays in the first one's
    // lines, where UTF-8 decoding drops it from the start of a key (leaving the spaces after it).
    qsizetype pos = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    Line line;
    while (nextLine(data, pos, line)) {
        const QByteArrayView text = data.sliced(line.start, line.length);
        if (!text.startsWith('[')) continue;
        keepSection(line.start);
        qsizetype close = text.indexOf(']');
        if (close < 0) close = text.size();
        const QByteArray name = text.sliced(1, close - 1).toByteArray().trimmed();
        if (name.compare("general", Qt::CaseInsensitive) == 0) {
            current.clear();
        } else {
            current.clear();
            if (name.compare("%general", Qt::CaseInsensitive) == 0)
                current = QString::fromLatin1(name.sliced(1));
            else
                appendUnescapedKey(name, current);
            current += u'/';
        }
        currentStart = pos;
    }
    keepSection(data.size());

    const auto *file = qobject_cast<const QFile *>(&device);
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        const QByteArrayView lines(section.value());
        qsizetype at = 0;
        while (nextLine(lines, at, line)) {
            if (line.equals == -1) continue;
            const QByteArray key = lines.sliced(line.start, line.equals - line.start).toByteArray().trimmed();
            QString fullKey = section.key();
            appendUnescapedKey(key, fullKey);
            const UnescapedValue value =
                unescapedValue(lines.sliced(line.equals + 1, line.start + line.length - line.equals - 1));
            const auto plain = value.isList ? plainValue(value.list) : plainValue(value.text);
            if (!plain) {
                printLine(preferencesLog,
                          QStringLiteral("[SettingsKeyValueStore] %1: \"%2\" holds a typed value "
                                         "(@Variant and the like) where text is kept; left out")
                              .arg(file ? file->fileName() : QStringLiteral("settings"), fullKey));
                map.remove(fullKey);
                continue;
            }
            map.insert(fullKey, *plain);
        }
    }
    return true;
}

// ---- writing ----

void appendEscapedKey(const QString &key, QByteArray &out) {
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u == u'/') {
            out += '\\';
        } else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                   u == u'_' || u == u'-' || u == u'.') {
            out += char(u);
        } else if (u <= 0xff) {
            out += '%' + QByteArray::number(u, 16).toUpper().rightJustified(2, '0');
        } else {
            out += "%U" + QByteArray::number(u, 16).toUpper().rightJustified(4, '0');
        }
    }
}

void appendEscapedText(const QString &text, QByteArray &out) {
    // Bytes go out as Latin-1 with escapes, text as UTF-8.
    const bool utf8 =
        !(text.startsWith(QLatin1String("@ByteArray(")) || text.startsWith(QLatin1String("@Variant(")) ||
          text.startsWith(QLatin1String("@DateTime(")));
    const qsizetype start = out.size();
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false; // after a numeric escape, a following hex digit would join it
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u',' || u == u'=') needsQuotes = true;
        if (escapeNextIfDigit && u < 0x80 && hexValue(char(u)) != -1) {
            out += "\\x" + QByteArray::number(u, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (u) {
        case u'\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(u);
            break;
        default:
            if (u <= 0x1f || (u >= 0x7f && !utf8)) {
                out += "\\x" + QByteArray::number(u, 16);
                escapeNextIfDigit = true;
            } else if (utf8) {
                out += toUtf8(QStringView(&c, 1));
            } else {
                out += char(u);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value as IniFormat writes it before escaping; none for a type this format does not keep.
std::optional<QString> storedText(const QVariant &value) {
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        return QLatin1String("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')';
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        const QString text = value.toString();
        if (text.contains(QChar::Null)) return QLatin1String("@String(") + text + u')';
        return text.startsWith(u'@') ? u'@' + text : text;
    }
    default:
        return std::nullopt;
    }
}

bool appendValue(const QVariant &value, QByteArray &out) {
    const bool list = value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList;
    if (!list) {
        const auto text = storedText(value);
        if (text) appendEscapedText(*text, out);
        return text.has_value();
    }
    // A list of one item would be written as a @Variant, one of none as @Invalid().
    const QVariantList items = value.toList();
    if (items.size() < 2) return false;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto text = storedText(items.at(i));
        if (!text) return false;
        if (i != 0) out += ", ";
        appendEscapedText(*text, out);
    }
    return true;
}

bool writeIniText(QIODevice &device, const QSettings::SettingsMap &map) {
    // Sections in order of their names, General ("") first; keys in order within each.
    QMap<QString, QMap<QString, QVariant>> sections;
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry) {
        const qsizetype slash = entry.key().indexOf(u'/');
        if (slash == -1)
            sections[QString()].insert(entry.key(), entry.value());
        else
            sections[entry.key().left(slash)].insert(entry.key().sliced(slash + 1), entry.value());
    }
    QByteArray text;
    for (auto section = sections.cbegin(); section != sections.cend(); ++section) {
        QByteArray name;
        appendEscapedKey(section.key(), name);
        if (section != sections.cbegin()) text += '\n';
        if (name.isEmpty())
            text += "[General]";
        else if (name.compare("general", Qt::CaseInsensitive) == 0)
            text += "[%General]";
        else
            text += '[' + name + ']';
        text += '\n';
        for (auto entry = section.value().cbegin(); entry != section.value().cend(); ++entry) {
            QByteArray line;
            appendEscapedKey(entry.key(), line);
            line += '=';
            if (!appendValue(entry.value(), line)) {
                printLine(
                    preferencesLog,
                    QStringLiteral("[SettingsKeyValueStore] \"%1\" has no text form; not written")
                        .arg(section.key().isEmpty() ? entry.key() : section.key() + u'/' + entry.key()));
                continue;
            }
            text += line + '\n';
        }
    }
    return device.write(text) == text.size();
}

} // namespace

QSettings::Format iniTextSettingsFormat() {
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("conf"), readIniText, writeIniText, Qt::CaseSensitive);
    return format;
}

} // namespace rythmora
