#pragma once
// When two test or sequence names are the same name: letter case does not count, in every script (Unicode's
// simple case folding, the same on every machine and for every database engine). Accents, spaces and
// punctuation do count. Every lookup by name and every "name already taken" rule goes through here, so that
// the program never finds a test under a name it would also let another test take.
#include <QString>

namespace NameFold {

// The form two names share exactly when they are the same name. It has as many characters as `name`
// (simple folding maps each character to one character), which the lookups rely on to ask the database
// only for names of the right length.
QString key(const QString &name);

bool same(const QString &a, const QString &b);

} // namespace NameFold
