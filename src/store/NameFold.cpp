/*
 * Compares names by their case-folded forms, rejecting different lengths before folding.
 */
#include "store/NameFold.h"

namespace NameFold {

QString key(const QString &name)
{
    return name.toCaseFolded();
}

bool same(const QString &a, const QString &b)
{
    return a.size() == b.size() && key(a) == key(b);
}

} // namespace NameFold
