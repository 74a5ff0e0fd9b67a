#pragma once
// Where the operator's manual shipped with the program is: beside an installed program in
// <prefix>/share/doc/k7100daq/manual/index.html, or in the source tree's docs/manual when the program runs
// from its build folder. The pictures it shows are in the screenshots folder beside the manual's folder.
#include <QString>
#include <QStringList>

namespace OperatorManual {

// The places looked at, in order, for a program in `programDir` (QCoreApplication::applicationDirPath()).
QStringList candidates(const QString &programDir);
// The first of them that exists; "" when the manual is not installed.
QString find(const QString &programDir);
QString firstExisting(const QStringList &paths);
// What the user is told when it is not there.
QString missingText(const QStringList &lookedAt);

} // namespace OperatorManual
