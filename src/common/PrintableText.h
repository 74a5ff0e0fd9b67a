#pragma once
// Text from the user's files (database.txt, a test name, a path) as it may be printed on a terminal or shown
// in a message: control characters (C0 but the tab, DEL, C1) and NUL are written as escapes ("\x1b",
// "\x00"), so a stray byte can neither move the cursor, recolour the terminal nor cut a line short.
#include <QString>

namespace PrintableText {

enum class LineBreaks { Escaped, Kept };

QString escaped(const QString &text, LineBreaks lineBreaks = LineBreaks::Escaped);
bool hasControlCharacters(const QString &text);

} // namespace PrintableText
