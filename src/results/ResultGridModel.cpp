/*
 * Holds the results grid's table as a shared, immutable ResultTable, and formats each cell on
 * request with its column's number picture. The header texts come from one format string, whose
 * unit labels are swapped for non-EI systems. LoadResultGrid reads on a worker connection from a
 * copy of the program state. A serial number discards loads that a later load replaced. The
 * finished rows reach the view through setResults, which resets the model.
 */
#include "results/ResultGridModel.h"

#include "common/NumberText.h"
#include "common/ProgramState.h"
#include "platform/LongWork.h"
#include "results/ResultQuery.h"
#include "results/ThreadConnection.h"

#include <array>

namespace {

// One picture per ResultRow column, in column order; cellPicture indexes this array directly.
const std::array<const char *, ResultRow::Count> kPictures = {"##0",     "###0.#",    "##0.#",   "###0.##",  "###0.##",
                                                              "##0.###", "####0.00#", "##0.###", "###0.###", "###0.#"};

} // namespace

ResultGridModel::ResultGridModel(QObject *parent)
    : QAbstractTableModel(parent), rows_(std::make_shared<const ResultTable>())
{
    // Built for unitSystem_'s initial value, so headerData has texts before any SetGridHeader
    // call.
    header_ = headerTexts(unitSystem_);
}

QString ResultGridModel::headerFormat(int unitSystem)
{
    // A carriage return inside a column text marks its second line; headerTexts turns it into
    // "\n".
    const QString cr = QStringLiteral("\r");
    QString format = QStringLiteral("<Step No|<Elaps Time") + cr + QStringLiteral("(S)|<Temp") + cr
        + QStringLiteral("(F°)|<Shear Rate") + cr + QStringLiteral(" (1/S)|<Speed ") + cr
        + QStringLiteral("(Rpm)|<Shear Stress") + cr + QStringLiteral("(lb/100ft2)|<Viscosity") + cr
        + QStringLiteral(" (cP)|<Gel") + cr + QStringLiteral("(lb/100ft2)|<Rb Factor|<Fann® 35 F1") + cr
        + QStringLiteral("Reading");
    // Each replacement matches on the column text that follows, so each "(lb/100ft2)" is told
    // apart: the first is shear stress's unit, the second is gel's. "Shear Rate" becomes "Shear
    // rate" in the same step.
    if (unitSystem != UnitsEI) {
        format.replace(QStringLiteral("(F°)|<Shear Rate"), QStringLiteral("(C°)|<Shear rate"));
        format.replace(QStringLiteral("(lb/100ft2)|<Viscosity"), QStringLiteral("(dyn/cm2)|<Viscosity"));
        format.replace(QStringLiteral("(lb/100ft2)|<Rb Factor|<Fann® 35 F1"),
                       QStringLiteral("(dyn/cm2)|<Rb Factor|<Fann® 35 F1"));
    }
    return format;
}

QStringList ResultGridModel::headerTexts(int unitSystem)
{
    // Splitting on "|" gives ten texts; the leading "<" is only the alignment marker and is
    // removed.
    QStringList texts = headerFormat(unitSystem).split(QLatin1Char('|'));
    for (QString &t : texts) {
        if (t.startsWith(QLatin1Char('<')))
            t.remove(0, 1);
        t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return texts;
}

QString ResultGridModel::cellPicture(int column)
{
    // An out-of-range column has no picture, and cellText returns an empty text for it.
    if (column < 0 || column >= ResultRow::Count)
        return {};
    return QString::fromLatin1(kPictures[static_cast<size_t>(column)]);
}

QString ResultGridModel::cellText(const ResultRow &row, int column)
{
    if (column < 0 || column >= ResultRow::Count)
        return {};
    return NumberText::Format(row[column], cellPicture(column));
}

void ResultGridModel::SetGridHeader(int unitSystem)
{
    unitSystem_ = unitSystem;
    header_ = headerTexts(unitSystem);
    // Only the header is signalled; rows already loaded keep the values they were converted with.
    emit headerDataChanged(Qt::Horizontal, 0, ResultRow::Count - 1);
}

int ResultGridModel::LoadResultGrid(ResultQuery &query)
{
    int rows = 0;
    // orImmediate(nullptr) runs the work at once, so `loaded` has set `rows` before this returns.
    LoadResultGrid(query, LongWork::orImmediate(nullptr), QString(), [&rows](int n) { rows = n; });
    return rows;
}

void ResultGridModel::LoadResultGrid(ResultQuery &query, LongWork &work, const QString &label,
                                     std::function<void(int rows)> loaded)
{
    // The worker reads with a copy of the state; the rotor-bob it found is the test's, kept here.
    struct Read {
        ProgramState start;
        RotorBobState found;
        ResultConversion conversion;
        std::shared_ptr<ResultTable> rows;
        DerivedValues derived;
        QString readError;
    };
    // Shared between the worker and the finishing handler, which runs after the worker.
    auto read = std::make_shared<Read>();
    read->start = query.state();
    // Preset from the state, so a worker that fails before reading leaves the program's rotor-bob
    // and conversion.
    read->found = RotorBobState::of(read->start);
    read->conversion = ResultConversion::fromState(read->start);
    const quint64 serial = ++loadSerial_;
    // The handler reports through `home`, so the query must still exist when the load ends.
    ResultQuery *home = &query;
    ThreadConnection::read(
        work, label, query.database(),
        [read](const QSqlDatabase &db, WorkProgress &progress) {
            // ResultQuery needs a mutable state; the worker's copy keeps the program's state
            // untouched.
            ProgramState own = read->start;
            ResultQuery reader(db, own);
            reader.setProgress(&progress);
            read->rows = std::make_shared<ResultTable>(reader.dosql());
            read->found = reader.openedRotorBob();
            read->conversion = reader.openedConversion();
            read->readError = reader.lastError();
            read->derived = DerivedValues::fromResults(*read->rows, own.UnitSystem);
        },
        [this, read, serial, home, loaded = std::move(loaded)](const LongWork::Outcome &outcome) {
            // For example, load 1 takes serial 1 and load 2 takes serial 2; when load 1 ends,
            // loadSerial_ is 2, so its rows are dropped.
            if (serial != loadSerial_)
                return; // a later load replaced this one
            QString error = read->readError;
            // The work failed without a read error of its own: the rows are dropped, so no partial
            // test is shown.
            if (outcome.failure && error.isEmpty()) {
                error = outcome.failureText();
                read->rows.reset();
                read->derived = DerivedValues();
            }
            // A read error is told here, on the windows' thread; the reader gave no rows then, never part
            // of them.
            home->tellReadError(read->start.CurrentTestName, error);
            loadedRotorBob_ = read->found;
            loadedConversion_ = read->conversion;
            // Null rows after a failure become an empty table in setResults.
            setResults(std::move(read->rows), std::move(read->derived));
            if (loaded)
                loaded(rowCount());
        });
}

void ResultGridModel::setResults(ResultTable rows, int unitSystem)
{
    auto shared = std::make_shared<const ResultTable>(std::move(rows));
    DerivedValues derived = DerivedValues::fromResults(*shared, unitSystem);
    setResults(std::move(shared), std::move(derived));
}

void ResultGridModel::setResults(std::shared_ptr<const ResultTable> rows, DerivedValues derived)
{
    beginResetModel();
    // rows_ is never null, so rowCount, data and results() can dereference it without a check.
    rows_ = rows ? std::move(rows) : std::make_shared<const ResultTable>();
    derived_ = std::move(derived);
    endResetModel();
}

void ResultGridModel::clear()
{
    beginResetModel();
    rows_ = std::make_shared<const ResultTable>();
    derived_ = DerivedValues();
    endResetModel();
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: the children of any valid index have no rows or columns.
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ResultRow::Count;
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ResultRow::Count)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return cellText((*rows_)[static_cast<size_t>(index.row())], index.column());
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows are numbered from 1 in the vertical header, with text for display only.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= header_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole: return header_[section];
    // The accessible name is kept on one line, with the header's line break turned into a space.
    case Qt::AccessibleTextRole: return QString(header_[section]).replace(QLatin1Char('\n'), QLatin1Char(' '));
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    default: return {};
    }
}
