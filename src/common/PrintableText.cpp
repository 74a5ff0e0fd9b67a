#include "common/PrintableText.h"

namespace {

// A tab is left as it is: it moves the cursor no further than a blank would.
bool isControl(char16_t c)
{
    return (c < 0x20 && c != u'\t') || (c >= 0x7f && c <= 0x9f);
}

} // namespace

namespace PrintableText {

QString escaped(const QString &text, LineBreaks lineBreaks)
{
    if (!hasControlCharacters(text))
        return text;
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isControl(u) || (lineBreaks == LineBreaks::Kept && u == u'\n'))
            out += c;
        else
            out += QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool hasControlCharacters(const QString &text)
{
    for (const QChar c : text)
        if (isControl(c.unicode()))
            return true;
    return false;
}

} // namespace PrintableText
