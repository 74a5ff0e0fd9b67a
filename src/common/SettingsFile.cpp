/*
 * Reads and writes the three-line settings file and moves its values into ProgramState. read takes
 * the leading number of each line into a SettingsValues, keeping the defaults for anything absent
 * or out of range, and apply copies those values into the state at start-up. writeFromSetup and
 * resetScreen write the file back through writeLines, each number in printForm. Files are read as
 * Latin-1 with CR LF turned into LF, and written with CR LF through QSaveFile, so a failed write
 * leaves the earlier file in place.
 */
#include "common/SettingsFile.h"

#include "common/ProgramState.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace {

// The first number on the line, ignoring blanks; nullopt-like false when there is none.
bool firstNumber(const QString &line, double &out)
{
    // Leading blanks, an optional sign, digits with an optional fraction (or a fraction alone, as
    // ".5") and an optional exponent; anything after the number is ignored, so " 2 SI" yields 2
    // and a line with no number yields false.
    static const QRegularExpression number(QStringLiteral(R"(^\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?))"));
    const auto m = number.match(line);
    if (!m.hasMatch())
        return false;
    bool ok = false;
    out = m.captured(1).toDouble(&ok);
    return ok;
}

QStringList readLines(const QString &path, bool &exists)
{
    QFile file(path);
    // A file that cannot be opened gives an empty list; read then keeps every default and
    // resetScreen writes the defaults.
    exists = file.open(QIODevice::ReadOnly);
    if (!exists)
        return {};
    QString text = QString::fromLatin1(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // The final CR LF would otherwise leave an empty last entry, making a three-line file look
    // like four lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writeLines(const QString &path, const QStringList &lines)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (const QString &l : lines)
        bytes += l.toLatin1() + "\r\n";
    file.write(bytes);
    // The file is replaced only at commit, and only when every write before it succeeded.
    return file.commit();
}

} // namespace

QString SettingsFile::printForm(double value)
{
    // Example: 0.5 prints as "0.5", is trimmed to ".5" and returned as " .5 "; -0.25 becomes "-.25
    // " with no leading blank.
    QString digits = QString::number(value, 'g', 15);
    if (digits.startsWith(QStringLiteral("0.")))
        digits.remove(0, 1); // classic form drops the leading zero: " .5 "
    else if (digits.startsWith(QStringLiteral("-0.")))
        digits.remove(1, 1);
    return value >= 0 ? QLatin1Char(' ') + digits + QLatin1Char(' ') : digits + QLatin1Char(' ');
}

SettingsValues SettingsFile::read(const QString &path)
{
    SettingsValues v;
    bool exists = false;
    const QStringList lines = readLines(path, exists);
    double x = 0;
    if (!lines.isEmpty() && firstNumber(lines[0], x)) {
        ++v.linesRead;
        // The value is truncated toward zero (3.7 gives 3); anything outside 0..19 falls back to
        // 0, which apply turns into Comm 1.
        const int idx = static_cast<int>(x);
        v.portIndex = (idx >= 0 && idx <= 19) ? idx : 0;
    }
    if (lines.size() >= 2 && firstNumber(lines[1], x)) {
        ++v.linesRead;
        const int u = static_cast<int>(x);
        // The x == u test refuses fractions: 1.5 truncates to 1 but is not read, so EI is kept and
        // unitSystemRead stays false.
        v.unitSystemRead = (u == 1 || u == 2) && x == u;
        v.unitSystem = v.unitSystemRead ? u : 1;
    }
    if (lines.size() >= 3 && firstNumber(lines[2], x)) {
        ++v.linesRead;
        // A refused factor leaves screenFactor at 1.0 and is kept in refusedScreenFactor so the
        // caller can report it.
        if (isUsableScreenFactor(x))
            v.screenFactor = x;
        else
            v.refusedScreenFactor = x;
    }
    return v;
}

QString SettingsFile::screenFactorRefusedText(const QString &given, double kept)
{
    return QStringLiteral("The screen size factor %1 is outside the range %2 to %3 in which every window stays "
                          "usable (the factor scales each control twice). The factor %4 is used instead.")
        .arg(given, QString::number(MinScreenFactor), QString::number(MaxScreenFactor), QString::number(kept));
}

void SettingsFile::apply(const SettingsValues &values, ProgramState &state)
{
    // The file holds the 0-based list position and the state holds the port number: index 0 is
    // Comm 1.
    state.CommPortNumber = values.portIndex + 1;
    state.UnitSystem = values.unitSystem;
    state.ScreenFactor = values.screenFactor;
}

bool SettingsFile::writeFromSetup(const QString &path, int portIndex, int unitSystem, double screenFactor)
{
    return writeLines(path, {printForm(portIndex), printForm(unitSystem), printForm(screenFactor)});
}

bool SettingsFile::resetScreen(const QString &path, ProgramState &state)
{
    // Set before any file work, so the program uses factor 1 even when the write below fails.
    state.ScreenFactor = 1.0;
    bool exists = false;
    QStringList lines = readLines(path, exists);
    if (lines.isEmpty())
        lines << printForm(0);
    if (lines.size() < 2)
        lines << printForm(1);
    lines = lines.mid(0, 2);
    lines << printForm(1);
    return writeLines(path, lines);
}
