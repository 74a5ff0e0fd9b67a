#pragma once
// Finding a stored test or sequence by its name (NameFold: letter case ignored in every script). The
// comparison is made here rather than by the database, because SQLite folds ASCII letters only and a
// server's upper() follows the locale its database was made with; the database only narrows the candidates
// down to the names of the right length. With several rows of the same name the first (lowest id) wins.
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>

namespace NameLookup {

enum class Table {
    Tests,    // RelatedInfo: TestId, TestName
    Sequences // SequenceName: SequenceId, SequenceName
};

// The id of the first row of `table` named `name`; nullopt when there is none, or when the database fails
// (then *error holds the failure, else it is left cleared).
std::optional<qint64> firstId(const QSqlDatabase &db, Table table, const QString &name, QSqlError *error = nullptr);

// True when a row of `table` is named `name`: the rule that keeps names unique.
bool taken(const QSqlDatabase &db, Table table, const QString &name, QSqlError *error = nullptr);

} // namespace NameLookup
