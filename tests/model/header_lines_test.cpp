/*
 * Pins down the header-line helpers used to write and read the "# Key: value" lines of a file.
 * Splitting a line into key and value must match the file reader. Numbers must be formatted
 * exactly as C printf would in the C locale, checked both against fixed cases and against printf
 * itself over random values. Integers and reals are read strictly, free text is cleaned so it can
 * never span lines, and float arrays go to and from standard Base64 with an exact element count.
 */
#include "model/header_lines.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale.h>

using namespace rythmora::header;

namespace {

struct SplitCase {
    const char *name;
    QString line;
    // An empty expected pair means the line is not a header field.
    std::optional<std::pair<QString, QString>> expected;
};

TEST(HeaderLineSplit, RecognisesAndSplitsLikeTheFileReader) {
    const std::optional<std::pair<QString, QString>> none;
    // White space is trimmed at the ends, including Unicode spaces. Colons in front of the key are
    // skipped, and the key ends at the first colon after them. The value keeps any later colons
    // and must not be empty after trimming, so "# :value" has no field. Line breaks count as
    // content, not as white space.
    const SplitCase cases[] = {
        {"canonical", "# RespirationRateCpm: 15.00",
         std::pair{QString("RespirationRateCpm"), QString("15.00")}},
        {"padded everywhere", "#   RespirationRateCpm   :   15.00   ",
         std::pair{QString("RespirationRateCpm"), QString("15.00")}},
        {"no spaces", "#RespirationRateCpm:15.00",
         std::pair{QString("RespirationRateCpm"), QString("15.00")}},
        {"indented with tab and spaces", "\t  # Smoking: true",
         std::pair{QString("Smoking"), QString("true")}},
        {"no-break space counts as white space", QString::fromUtf8("\u00A0# Age: 52\u2003"),
         std::pair{QString("Age"), QString("52")}},
        {"colon at end gives one part", "# ConfoundingAlcohol:", none},
        {"colon then blanks gives one part", "# ConfoundingAlcohol:   ", none},
        {"no colon", "# ConfoundingAlcohol", none},
        {"value keeps its colons", "# Marker: 12.500;;Note: check",
         std::pair{QString("Marker"), QString("12.500;;Note: check")}},
        {"date value", "# Date: 2024-05-01T10:00:00Z",
         std::pair{QString("Date"), QString("2024-05-01T10:00:00Z")}},
        {"leading colons are skipped", "# ::Key: v", std::pair{QString("Key"), QString("v")}},
        {"only leading colon and value", "# :value", none},
        {"second colon right after the first", "# Key::v", std::pair{QString("Key"), QString(":v")}},
        {"not a comment", "Key: value", none},
        {"interval line", "812", none},
        {"empty", "", none},
        {"lone number sign", "#", none},
        // A line break is not white space here: it stays in the value.
        {"trailing CR is not trimmed", "# Age: 52\r", std::pair{QString("Age"), QString("52\r")}},
    };
    for (const SplitCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto field = splitHeaderLine(c.line);
        ASSERT_EQ(field.has_value(), c.expected.has_value());
        if (field) {
            EXPECT_EQ(field->key, c.expected->first);
            EXPECT_EQ(field->value, c.expected->second);
        }
    }
}

TEST(HeaderLineFormat, NumbersMatchPrintfInTheCLocale) {
    // Expectations are Python's printf-style "%" formatting, which follows C's rules.
    struct Case {
        double value;
        // A negative decimal count selects the six-significant-digit general form instead of
        // fixed.
        int decimals; // -1: "%.6g"
        const char *text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Cases show that an exact tie rounds to even (0.125 gives 0.12) and that a negative value
    // rounded to zero keeps its sign. The general form strips trailing zeros, switches to exponent
    // form below 1e-4 or from 1e6 on (999999.5 rounds up to 1e+06), and uses at least two exponent
    // digits.
    const Case cases[] = {
        {12.3456, 3, "12.346"},
        {12.3456, 2, "12.35"},
        {0.125, 2, "0.12"}, // exact tie: even
        {2.5, 1, "2.5"},
        {-0.0005, 3, "-0.001"},
        {-0.0005, 2, "-0.00"},
        {1e21, 2, "1000000000000000000000.00"},
        {0.0049999, 4, "0.0050"},
        {1.2345678e-05, -1, "1.23457e-05"},
        {123456789.0, -1, "1.23457e+08"},
        {123456.0, -1, "123456"},
        {999999.5, -1, "1e+06"},
        {1e-5, -1, "1e-05"},
        {0.0001, -1, "0.0001"},
        {0.0, -1, "0"},
        {-2.5e-7, -1, "-2.5e-07"},
        {1e300, -1, "1e+300"},
        {0.1, -1, "0.1"},
        {3.14159265, -1, "3.14159"},
        {inf, 2, "inf"},
        {-inf, 4, "-inf"},
        {std::nan(""), 2, "nan"},
        {inf, -1, "inf"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.decimals < 0 ? formatGeneral6(c.value) : formatFixed(c.value, c.decimals),
                  QString(c.text));
    }
    EXPECT_EQ(formatInteger(-17), "-17");
    EXPECT_EQ(formatInteger(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(formatFlag(true), "true");
    EXPECT_EQ(formatFlag(false), "false");
    // A header line is "# ", the key, ": " and the value.
    EXPECT_EQ(headerLine(u"Key", u"value"), "# Key: value");
}

// printf itself, in the C locale for this thread only, over many magnitudes: catches any
// difference in rounding or in the choice between fixed and exponent form.
TEST(HeaderLineFormat, AgreesWithPrintfAcrossMagnitudes) {
    // The C locale is set for this thread only, so snprintf writes a point as decimal separator
    // whatever the process locale is; it is restored and freed at the end.
    const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    ASSERT_NE(cLocale, static_cast<locale_t>(nullptr));
    const locale_t previous = uselocale(cLocale);
    // A xorshift generator with a fixed seed yields the same values on every run, so any failure
    // can be reproduced.
    uint64_t state = 0x9E3779B97F4A7C15u;
    const auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        // The mantissa runs from -1 to 1 in steps of 1e-6, and ldexp scales it by a power of two
        // from 2^-70 to 2^69.
        const double mantissa = static_cast<double>(next() % 2000001) / 1000000.0 - 1.0;
        const double value = std::ldexp(mantissa, static_cast<int>(next() % 140) - 70);
        for (const char *format : {"%.1f", "%.2f", "%.3f", "%.4f", "%.6g"}) {
            char printed[512];
            std::snprintf(printed, sizeof printed, format, value);
            // For "%.Nf" the character at index 2 is the digit N; "%.6g" is the one format with
            // 'g' at index 3.
            const QString ours =
                format[3] == 'g' ? formatGeneral6(value) : formatFixed(value, format[2] - '0');
            ASSERT_EQ(ours, QString::fromLatin1(printed)) << format << " " << value;
        }
    }
    uselocale(previous);
    freelocale(cLocale);
}

TEST(HeaderLineRead, Integers) {
    struct Case {
        const char *text;
        std::optional<int64_t> expected;
    };
    // Accepted: an optional single sign followed only by ASCII digits, anywhere in the int64
    // range. Overflow, decimals, exponents, hex, commas, surrounding spaces and a bare sign are
    // all refused.
    const Case cases[] = {
        {"52", 52},
        {"+4", 4},
        {"-3", -3},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"4.0", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"5x", std::nullopt},
        {" 5", std::nullopt},
        {"0x10", std::nullopt},
        {"1,000", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readInteger(QString::fromLatin1(c.text)), c.expected);
    }
    // Digits of other scripts are no decimal digits here.
    EXPECT_EQ(readInteger(QString::fromUtf8("\u0665")), std::nullopt);
    // An embedded NUL ends nothing early.
    EXPECT_EQ(readInteger(QString::fromLatin1("5\0"
                                              "6",
                                              3)),
              std::nullopt);
}

TEST(HeaderLineRead, RealsAsStrtodInThePosixLocale) {
    struct Case {
        const char *text;
        std::optional<double> expected;
    };
    // Everything a strtod call in the POSIX locale accepts is accepted, including hex floats, ".5"
    // and "5.". The text must be consumed entirely, so a comma, surrounding blanks, a dangling "e"
    // or a leading vertical tab are refused. Both readers agree on finite values.
    const Case cases[] = {
        {"15.00", 15.0},
        {"1.5e1", 15.0},
        {"+2.5", 2.5},
        {"-0.25", -0.25},
        {".5", 0.5},
        {"5.", 5.0},
        {"0x1p-2", 0.25},
        {"1E-3", 0.001},
        {"15,00", std::nullopt},
        {"n/a", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"1.5 ", std::nullopt},
        {" 1.5", std::nullopt},
        {"1.5x", std::nullopt},
        {"1e", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"\v1", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readReal(QString::fromLatin1(c.text)), c.expected);
        EXPECT_EQ(readFiniteReal(QString::fromLatin1(c.text)), c.expected);
    }
}

TEST(HeaderLineRead, NonFiniteSpellingsReadBackButNeverAsStoredFigures) {
    const double inf = std::numeric_limits<double>::infinity();
    // readReal accepts infinity and NaN spellings and an overflow to infinity; readFiniteReal
    // refuses all of them.
    EXPECT_EQ(readReal(u"inf"), inf);
    EXPECT_EQ(readReal(u"-inf"), -inf);
    EXPECT_EQ(readReal(u"Infinity"), inf);
    EXPECT_EQ(readReal(u"1e999"), inf); // strtod's overflow result
    ASSERT_TRUE(readReal(u"nan").has_value());
    EXPECT_TRUE(std::isnan(*readReal(u"nan")));
    EXPECT_TRUE(std::isnan(*readReal(u"-nan")));
    // What the writer prints for a non-finite value reads back as the same value.
    EXPECT_EQ(readReal(formatFixed(-inf, 2)), -inf);
    for (const char16_t *text : {u"inf", u"-inf", u"nan", u"NAN", u"1e999", u"-1e999"}) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        EXPECT_EQ(readFiniteReal(text), std::nullopt);
    }
}

TEST(HeaderLineFreeText, EveryLineBreakTheReaderSplitsAtBecomesOneSpace) {
    struct Case {
        const char *name;
        QString text;
        QString expected;
    };
    // A CR LF pair is one break, while LF then CR is two and leaves two spaces. VT, FF, NEL, LS
    // and PS each become one space. The result is trimmed of spaces and tabs, so a forged header
    // line stays inside one line.
    const Case cases[] = {
        {"CR LF pair and LF", "Deep\r\nbreath\n", "Deep breath"},
        {"lone CR", "a\rb", "a b"},
        {"LF CR is two breaks", "a\n\rb", "a  b"},
        {"vertical tab and form feed", "a\vb\fc", "a b c"},
        {"NEL, LS and PS", QString::fromUtf8("a\u0085b\u2028c\u2029d"), "a b c d"},
        {"blanks only", " \t ", ""},
        {"trimmed of spaces and tabs", "\t Standing  ", "Standing"},
        {"forged header line", "x\u2028# DemographicAge: 99", "x # DemographicAge: 99"},
        {"inner semicolons and colons kept", "a;b: c", "a;b: c"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString cleaned = cleanedFreeText(c.text);
        EXPECT_EQ(cleaned, c.expected);
        // Besides the exact text, no line-break character of any kind may remain.
        for (QChar ch : cleaned)
            EXPECT_FALSE(ch == u'\n' || ch == u'\r' || ch == u'\v' || ch == u'\f' || ch == u'\u0085' ||
                         ch == u'\u2028' || ch == u'\u2029');
    }
}

TEST(Float32Base64, EncodesLittleEndianSinglePrecision) {
    // Expected texts: Python base64.b64encode(struct.pack('<…f', …)).
    EXPECT_EQ(encodeFloat32Base64({0.0, 0.05, 0.1, 0.15}), "AAAAAM3MTD3NzMw9mpkZPg==");
    EXPECT_EQ(encodeFloat32Base64({1.0}), "AACAPw==");
    EXPECT_EQ(encodeFloat32Base64({-2.0, 0.1}), "AAAAwM3MzD0=");
    EXPECT_EQ(encodeFloat32Base64({}), "");
    // Beyond single precision: the largest float, or infinity from the halfway point on.
    const double maxFloat = std::numeric_limits<float>::max();
    EXPECT_EQ(decodeFloat32Base64(encodeFloat32Base64({maxFloat * 1.0000000001}), 1),
              QList<double>{maxFloat});
    EXPECT_EQ(encodeFloat32Base64({1e300}), "AACAfw=="); // infinity's bits
}

TEST(Float32Base64, DecodesExactlyTheExpectedCount) {
    const QString four = "AAAAAM3MTD3NzMw9mpkZPg==";
    // Each decoded value is the float widened to double, so 0.1 comes back as double(0.1f), not
    // 0.1.
    const auto decoded = decodeFloat32Base64(four, 4);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, (QList<double>{0.0, double(0.05f), double(0.1f), double(0.15f)}));
    EXPECT_EQ(decoded->at(2), 0.10000000149011612); // widened exactly

    struct Case {
        const char *name;
        QString text;
        int64_t count;
    };
    // The count must be positive and equal to the byte length divided by four, with no overflow in
    // the multiplication. The text must use the standard alphabet with no blanks and padding only
    // at the end. A decoded NaN or infinity, and any non-ASCII character, are refused.
    const Case refused[] = {
        {"count too small", four, 3},
        {"count too large", four, 5},
        {"zero count", four, 0},
        {"negative count", four, -4},
        {"count that overflows when multiplied by 4", four, int64_t(1) << 62},
        {"largest count", four, std::numeric_limits<int64_t>::max()},
        {"space inside", "AAAAAM3MTD3 NzMw9mpkZPg==", 4},
        {"line break inside", "AAAAAM3MTD3NzMw9\nmpkZPg==", 4},
        {"outside the alphabet", "AAAAAM3MTD3NzMw9mpkZP-==", 4},
        {"URL-safe alphabet", "AAAAwM3MzD0_", 2},
        {"missing padding", "AACAPw", 1},
        {"padding in the middle", "AA=APw==", 1},
        {"three padding characters", "AAAAAAA===", 1},
        {"empty text", "", 1},
        {"not a multiple of four bytes", "AAA=", 1},
        {"five bytes", "AAAAAAA=", 1},
        {"NaN value", "AADAfw==", 1},
        {"infinite value", "AACAfw==", 1},
        {"non-ASCII", QString::fromUtf8("AACAP\u00e9=="), 1},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeFloat32Base64(c.text, c.count), std::nullopt);
    }
}

} // namespace
