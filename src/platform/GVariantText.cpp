#include "platform/GVariantText.h"

namespace tesk {

namespace {

const char* const kControlEscapes = "a\ab\bf\fn\nr\rt\tv\v";

std::optional<QChar> controlEscape(QChar letter) {
    for (const char* pair = kControlEscapes; *pair; pair += 2) {
        if (letter == QLatin1Char(pair[0]))
            return QLatin1Char(pair[1]);
    }
    return std::nullopt;
}

std::optional<QChar> escapeLetterOf(QChar c) {
    for (const char* pair = kControlEscapes; *pair; pair += 2) {
        if (c == QLatin1Char(pair[1]))
            return QLatin1Char(pair[0]);
    }
    return std::nullopt;
}

// \uXXXX or \UXXXXXXXX at `at` (the letter); advances past the digits.
std::optional<QString> unicodeEscape(const QString& text, qsizetype& at) {
    const qsizetype digits = text[at] == QLatin1Char('u') ? 4 : 8;
    if (at + digits >= text.size() - 1)
        return std::nullopt;
    bool ok = false;
    const uint code = text.mid(at + 1, digits).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    at += digits;
    const char32_t point = code;
    return QString::fromUcs4(&point, 1);
}

}  // namespace

QString gvariantStringLiteral(const QString& value) {
    QString literal = QStringLiteral("'");
    for (const QChar c : value) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\')) {
            literal += QLatin1Char('\\');
            literal += c;
        } else if (const auto letter = escapeLetterOf(c)) {
            literal += QLatin1Char('\\');
            literal += *letter;
        } else if (c.unicode() < 0x20) {
            literal += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            literal += c;
        }
    }
    return literal + QLatin1Char('\'');
}

std::optional<QString> gvariantStringValue(const QString& text) {
    if (text.size() < 2 || text.back() != text.front())
        return std::nullopt;
    const QChar quote = text.front();
    if (quote != QLatin1Char('\'') && quote != QLatin1Char('"'))
        return std::nullopt;
    QString value;
    for (qsizetype at = 1; at < text.size() - 1; ++at) {
        const QChar c = text[at];
        if (c == quote)
            return std::nullopt;
        if (c != QLatin1Char('\\')) {
            value += c;
            continue;
        }
        if (++at >= text.size() - 1)
            return std::nullopt;
        const QChar letter = text[at];
        if (letter == QLatin1Char('u') || letter == QLatin1Char('U')) {
            const auto decoded = unicodeEscape(text, at);
            if (!decoded)
                return std::nullopt;
            value += *decoded;
        } else {
            value += controlEscape(letter).value_or(letter);
        }
    }
    return value;
}

}  // namespace tesk
