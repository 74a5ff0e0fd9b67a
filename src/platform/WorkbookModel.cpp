/*
 * Holds a workbook in memory as a list of sheets, each a grid of rows and columns counted from 1
 * that grows on demand. Cells do not hold their texts: each text is appended to one pool per sheet
 * and the cell keeps its offset and length, so rewriting a cell leaves its old text in the pool.
 * Styles are shared as well: a cell keeps an index into the sheet's list of distinct styles, with
 * index 0 as the default, and every formatting call goes through restyle(), which derives the new
 * styles and interns them. Column widths and the General number text used for display and auto-fit
 * are also worked out here.
 */
#include "platform/WorkbookModel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// row() returns this for rows out of range, so callers always get a vector to read.
const std::vector<WorkbookCell> kNoCells;

bool validPosition(int row, int column)
{
    // Upper bounds are not checked here, because the grid grows to reach any positive position.
    return row >= 1 && column >= 1;
}

// Characters, not bytes, of a UTF-8 text.
size_t characterCount(std::string_view utf8)
{
    size_t n = 0;
    for (const char b : utf8)
        n += (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    return n;
}

// The General format shows at most 11 characters of a number, dropping significant digits to fit.
std::string_view generalText(double value, char (&buffer)[32])
{
    // Tries 11 significant digits, then fewer, until the text fits. For 1/3, 11 digits give 13
    // characters and 10 digits give 12; 9 digits give "0.333333333", which is 11 characters and is
    // returned. At 1 digit the text is returned even if it is longer.
    for (int digits = 11; digits >= 1; --digits) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        const std::string_view t(buffer, static_cast<size_t>(r.ptr - buffer));
        if (t.size() <= 11 || digits == 1)
            return t;
    }
    return {};
}

} // namespace

WorkbookModel::Sheet &WorkbookModel::addSheet(const QString &name)
{
    // Sheet names are not checked for duplicates.
    return sheets_.emplace_back(name);
}

WorkbookModel::Sheet::Sheet(QString name) : name_(std::move(name))
{
    styles_.emplace_back(); // index 0: the default style
}

WorkbookCell &WorkbookModel::Sheet::at(int row, int column)
{
    // Extends the row list up to row, and the rows in between are empty vectors. row and column
    // must be at least 1; the callers check this first or clamp.
    if (static_cast<size_t>(row) > rows_.size())
        rows_.resize(static_cast<size_t>(row));
    auto &cells = rows_[static_cast<size_t>(row - 1)];
    if (static_cast<size_t>(column) > cells.size()) {
        // Rows tend to be as wide as the ones before: one allocation per row instead of several.
        widestRow_ = std::max(widestRow_, static_cast<size_t>(column));
        cells.reserve(widestRow_);
        cells.resize(static_cast<size_t>(column));
    }
    return cells[static_cast<size_t>(column - 1)];
}

void WorkbookModel::Sheet::reserveRows(int rows)
{
    if (rows > 0)
        rows_.reserve(static_cast<size_t>(rows));
}

void WorkbookModel::Sheet::store(WorkbookCell &cell, std::string_view utf8)
{
    // An empty text empties the cell, as in a spreadsheet application; the cell keeps its style.
    cell.number = 0.0;
    cell.textOffset = 0;
    cell.textLength = 0;
    if (utf8.empty()) {
        cell.kind = WorkbookCell::Kind::Blank;
        return;
    }
    // Offsets and lengths are stored as uint32_t, so the pool must stay within that range; a text
    // that would pass it throws std::length_error.
    if (textPool_.size() + utf8.size() > std::numeric_limits<uint32_t>::max())
        throw std::length_error("workbook sheet texts exceed 4 GiB");
    cell.kind = WorkbookCell::Kind::Text;
    cell.textOffset = static_cast<uint32_t>(textPool_.size());
    cell.textLength = static_cast<uint32_t>(utf8.size());
    textPool_.append(utf8);
}

void WorkbookModel::Sheet::setNumber(int row, int column, double value)
{
    if (!validPosition(row, column))
        return;
    // NaN blanks the cell, and plus or minus infinity is stored as the text "#NUM!".
    if (std::isnan(value)) {
        // A null value: no cell, as a spreadsheet keeps nothing for it.
        setText(row, column, std::string());
        return;
    }
    if (!std::isfinite(value)) {
        setText(row, column, std::string("#NUM!"));
        return;
    }
    WorkbookCell &c = at(row, column);
    c.kind = WorkbookCell::Kind::Number;
    c.number = value;
    c.textOffset = 0;
    c.textLength = 0;
}

void WorkbookModel::Sheet::setText(int row, int column, const QString &text)
{
    if (!validPosition(row, column))
        return;
    // Most report texts are plain ASCII number texts: copy them without a conversion buffer.
    char ascii[64];
    // A text of at most 64 UTF-16 units that are all ASCII is copied byte for byte into the stack
    // buffer; a longer text, or one with any non-ASCII unit, takes toUtf8(). "12.5" takes the
    // first path and "25 °C" the second.
    if (text.size() <= qsizetype(sizeof ascii)) {
        size_t n = 0;
        for (const QChar ch : text) {
            if (ch.unicode() >= 0x80)
                break;
            ascii[n++] = static_cast<char>(ch.unicode());
        }
        // n falls short of the size only when the loop stopped at a non-ASCII unit.
        if (n == static_cast<size_t>(text.size())) {
            store(at(row, column), std::string_view(ascii, n));
            return;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    store(at(row, column), std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void WorkbookModel::Sheet::setText(int row, int column, const std::string &utf8)
{
    if (!validPosition(row, column))
        return;
    store(at(row, column), utf8);
}

std::string_view WorkbookModel::Sheet::text(const WorkbookCell &cell) const
{
    // Number and blank cells read as an empty view.
    if (cell.kind != WorkbookCell::Kind::Text)
        return {};
    return std::string_view(textPool_).substr(cell.textOffset, cell.textLength);
}

uint32_t WorkbookModel::Sheet::intern(const CellStyle &style)
{
    // The linear search keeps one entry for each distinct style, so equal styles share an index;
    // entries are only ever added.
    const auto found = std::find(styles_.begin(), styles_.end(), style);
    if (found != styles_.end())
        return static_cast<uint32_t>(found - styles_.begin());
    styles_.push_back(style);
    return static_cast<uint32_t>(styles_.size() - 1);
}

// Applies a change to every cell of a rectangle. The change depends on the old style and on where the
// cell lies on the rectangle's edges, so each distinct (style, place) is worked out once per call,
// however many cells share it.
template <typename Change>
void WorkbookModel::Sheet::restyle(int firstRow, int firstColumn, int lastRow, int lastColumn, Change change)
{
    // Only the start is clamped to 1, so a range whose end lies before its start after clamping
    // changes nothing.
    firstRow = std::max(firstRow, 1);
    firstColumn = std::max(firstColumn, 1);
    if (lastRow < firstRow || lastColumn < firstColumn)
        return;
    struct Memo {
        uint32_t from;
        unsigned place;
        uint32_t to;
    };
    std::vector<Memo> memo;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // The place bits are 1 for the top row, 2 for the bottom row, 4 for the left column
            // and 8 for the right column. In a 3x3 range the top-left cell gets 5 and the centre
            // 0, and a one-cell range gives 15.
            const unsigned place = (r == firstRow ? 1u : 0u) | (r == lastRow ? 2u : 0u) | (c == firstColumn ? 4u : 0u)
                | (c == lastColumn ? 8u : 0u);
            // at() creates cells that did not exist, so styling a range adds its cells to the grid
            // even when they hold no value.
            WorkbookCell &cell = at(r, c);
            const auto hit = std::find_if(memo.begin(), memo.end(),
                                          [&](const Memo &m) { return m.from == cell.style && m.place == place; });
            if (hit != memo.end()) {
                cell.style = hit->to;
                continue;
            }
            // The old style is copied, changed and interned. The memo keeps the result so that a
            // later cell with the same old style and place reuses it without searching the style
            // list.
            CellStyle changed = styles_[cell.style];
            change(changed, place);
            const uint32_t index = intern(changed);
            memo.push_back({cell.style, place, index});
            cell.style = index;
        }
    }
}

void WorkbookModel::Sheet::setNumberFormat(const CellRange &range, const std::string &format)
{
    restyle(range.firstRow, range.firstColumn, range.lastRow, range.lastColumn,
            [&](CellStyle &s, unsigned) { s.numberFormat = format; });
}

void WorkbookModel::Sheet::setBold(const CellRange &range, bool bold)
{
    restyle(range.firstRow, range.firstColumn, range.lastRow, range.lastColumn,
            [&](CellStyle &s, unsigned) { s.bold = bold; });
}

void WorkbookModel::Sheet::setFill(const CellRange &range, uint32_t rgb)
{
    restyle(range.firstRow, range.firstColumn, range.lastRow, range.lastColumn, [&](CellStyle &s, unsigned) {
        s.filled = true;
        // Only the low 24 bits are kept: 0x12AABBCC is stored as 0xAABBCC.
        s.fillRgb = rgb & 0xFFFFFFu;
    });
}

// A workbook stores a line between two cells on both of them; each edge here sets the sides of the
// cells that lie on that line inside the range, as a spreadsheet application does.
void WorkbookModel::Sheet::setBorder(const CellRange &r, BorderEdge edge, BorderLine line)
{
    // Each outer edge restyles only its own row or column of the range: Left on columns 2 to 5
    // touches column 2 alone.
    switch (edge) {
    case BorderEdge::Left:
        restyle(r.firstRow, r.firstColumn, r.lastRow, r.firstColumn, [&](CellStyle &s, unsigned) { s.left = line; });
        break;
    case BorderEdge::Right:
        restyle(r.firstRow, r.lastColumn, r.lastRow, r.lastColumn, [&](CellStyle &s, unsigned) { s.right = line; });
        break;
    case BorderEdge::Top:
        restyle(r.firstRow, r.firstColumn, r.firstRow, r.lastColumn, [&](CellStyle &s, unsigned) { s.top = line; });
        break;
    case BorderEdge::Bottom:
        restyle(r.lastRow, r.firstColumn, r.lastRow, r.lastColumn, [&](CellStyle &s, unsigned) { s.bottom = line; });
        break;
    case BorderEdge::InsideVertical:
        // Every cell gets left and right lines except on the range's outer sides, so a range one
        // column wide does not change.
        restyle(r.firstRow, r.firstColumn, r.lastRow, r.lastColumn, [&](CellStyle &s, unsigned place) {
            if (!(place & 4u))
                s.left = line;
            if (!(place & 8u))
                s.right = line;
        });
        break;
    case BorderEdge::InsideHorizontal:
        restyle(r.firstRow, r.firstColumn, r.lastRow, r.lastColumn, [&](CellStyle &s, unsigned place) {
            if (!(place & 1u))
                s.top = line;
            if (!(place & 2u))
                s.bottom = line;
        });
        break;
    }
}

void WorkbookModel::Sheet::setBorders(const CellRange &r, BorderLine outer, BorderLine insideVertical,
                                      BorderLine insideHorizontal)
{
    // All four sides are set in one pass: a side on the range's outer edge gets outer and the
    // others the inside line, so each cell of a 2x2 range has two outer and two inside sides.
    restyle(r.firstRow, r.firstColumn, r.lastRow, r.lastColumn, [&](CellStyle &s, unsigned place) {
        s.top = (place & 1u) ? outer : insideHorizontal;
        s.bottom = (place & 2u) ? outer : insideHorizontal;
        s.left = (place & 4u) ? outer : insideVertical;
        s.right = (place & 8u) ? outer : insideVertical;
    });
}

void WorkbookModel::Sheet::setColumnWidth(int column, double width)
{
    if (column < 1)
        return;
    // Columns skipped while growing get width 0, which is also what columnWidth() returns for a
    // column never set; negative widths are stored as 0.
    if (static_cast<size_t>(column) > widths_.size())
        widths_.resize(static_cast<size_t>(column), 0.0);
    widths_[static_cast<size_t>(column - 1)] = std::max(0.0, width);
}

double WorkbookModel::Sheet::columnWidth(int column) const
{
    if (column < 1 || static_cast<size_t>(column) > widths_.size())
        return 0.0;
    return widths_[static_cast<size_t>(column - 1)];
}

QString WorkbookModel::Sheet::displayText(const WorkbookCell &cell) const
{
    // Numbers are shown as General text: 0.1 + 0.2 is 0.30000000000000004, which shows as "0.3" at
    // 11 digits.
    switch (cell.kind) {
    case WorkbookCell::Kind::Blank: return {};
    case WorkbookCell::Kind::Text: {
        const std::string_view t = text(cell);
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    }
    case WorkbookCell::Kind::Number: break;
    }
    char buffer[32];
    const std::string_view t = generalText(cell.number, buffer);
    // generalText produces only ASCII, so converting it as Latin-1 is exact.
    return QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
}

// Widths are in characters of the default font: the longest shown text plus room for the cell margins,
// a little more for bold text. A column with nothing to show keeps its width. One pass over the rows.
void WorkbookModel::Sheet::autoFitColumns(int firstColumn, int lastColumn)
{
    firstColumn = std::max(firstColumn, 1);
    if (lastColumn < firstColumn)
        return;
    // One slot for each column of the range, counted in characters; bold text counts 1.1
    // characters for each one.
    std::vector<double> widest(static_cast<size_t>(lastColumn - firstColumn + 1), 0.0);
    char buffer[32];
    for (const auto &cells : rows_) {
        // For a row with fewer cells than firstColumn, end lies at or below the start and the loop
        // does nothing.
        const size_t end = std::min(cells.size(), static_cast<size_t>(lastColumn));
        for (size_t i = static_cast<size_t>(firstColumn - 1); i < end; ++i) {
            const WorkbookCell &cell = cells[i];
            size_t length = 0;
            if (cell.kind == WorkbookCell::Kind::Text)
                length = characterCount(text(cell));
            else if (cell.kind == WorkbookCell::Kind::Number)
                length = generalText(cell.number, buffer).size();
            else
                continue;
            // A bold text of 10 characters counts 11; adding 2 for the margins makes the column 13
            // wide, and no width goes above 255.
            const double chars = static_cast<double>(length) * (styles_[cell.style].bold ? 1.1 : 1.0);
            double &w = widest[i - static_cast<size_t>(firstColumn - 1)];
            w = std::max(w, chars);
        }
    }
    for (size_t i = 0; i < widest.size(); ++i) {
        if (widest[i] > 0.0)
            setColumnWidth(firstColumn + static_cast<int>(i), std::min(widest[i] + 2.0, 255.0));
    }
}

const WorkbookCell *WorkbookModel::Sheet::cell(int row, int column) const
{
    // Positions never created give null; unlike at(), this never grows the grid.
    if (!validPosition(row, column) || static_cast<size_t>(row) > rows_.size())
        return nullptr;
    const auto &cells = rows_[static_cast<size_t>(row - 1)];
    if (static_cast<size_t>(column) > cells.size())
        return nullptr;
    return &cells[static_cast<size_t>(column - 1)];
}

const CellStyle &WorkbookModel::Sheet::styleAt(int row, int column) const
{
    const WorkbookCell *c = cell(row, column);
    // Cells outside the grid read as the default style at index 0.
    return styles_[c ? c->style : 0];
}

QString WorkbookModel::Sheet::textAt(int row, int column) const
{
    const WorkbookCell *c = cell(row, column);
    // Only text cells give text here; numbers are read through numberAt().
    if (!c || c->kind != WorkbookCell::Kind::Text)
        return {};
    return displayText(*c);
}

std::optional<double> WorkbookModel::Sheet::numberAt(int row, int column) const
{
    const WorkbookCell *c = cell(row, column);
    if (!c || c->kind != WorkbookCell::Kind::Number)
        return std::nullopt;
    return c->number;
}

int WorkbookModel::Sheet::lastColumn() const
{
    // The length of the longest row, which includes cells created only by styling; 0 for an empty
    // sheet.
    size_t widest = 0;
    for (const auto &cells : rows_)
        widest = std::max(widest, cells.size());
    return static_cast<int>(widest);
}

const std::vector<WorkbookCell> &WorkbookModel::Sheet::row(int row) const
{
    if (row < 1 || static_cast<size_t>(row) > rows_.size())
        return kNoCells;
    return rows_[static_cast<size_t>(row - 1)];
}
