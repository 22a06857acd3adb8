/*
 * Finds the rows of a table that pass a filter tree. The constructor compiles the tree into nodes
 * with their columns, operands and patterns ready; matchingRows() then sends the list of row
 * numbers down through passing(), where each group narrows or joins what its children keep, and
 * testCondition() judges one cell. Row lists stay in ascending order without duplicates at every
 * step, because the set operations depend on it. Negated operators are computed as their positive
 * form and then turned round.
 */
#include "components/core/FilterEvaluator.h"

#include "components/core/GridValue.h"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>

namespace {
// A new negated operator must be listed here and also share a case with its positive form in
// positive(); with only one of the two, its result comes out wrong.
bool negative(FilterOperator op)
{
    switch (op) {
    case FilterOperator::NotEqual:
    case FilterOperator::NotLike:
    case FilterOperator::NotBetween:
    case FilterOperator::NotIn:
    case FilterOperator::IsNotBlank:
    case FilterOperator::NotBeginsWith:
    case FilterOperator::NotEndsWith:
    case FilterOperator::NotContains:
        return true;
    default:
        return false;
    }
}
}

// Later changes to the filter tree do not reach the compiled copy; a changed filter needs a new
// evaluator.
FilterEvaluator::FilterEvaluator(
    const FilterNode& root, const ColumnLookup& columns, const QCollator& collator)
    : m_root(compile(root, columns))
    , m_collator(collator)
{
}

// Converts a pattern to a regular expression that must match the whole text: "%" becomes ".*", "_"
// becomes ".", so "a_c%" gives "a.c.*" and matches "ABCD" but not "xabc". There is no way to write
// a literal "%" or "_".
QRegularExpression FilterEvaluator::likeExpression(const QString& pattern)
{
    QString expression;
    QString literal;
    // Literal runs are escaped before they are added, so that a typed "." or "(" matches only
    // itself.
    const auto flush = [&] {
        expression += QRegularExpression::escape(literal);
        literal.clear();
    };
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            flush();
            expression += c == QLatin1Char('%') ? QStringLiteral(".*") : QStringLiteral(".");
        } else {
            literal += c;
        }
    }
    flush();
    // The dot must match line breaks too, or "%" would stop at the end of the first line of a
    // cell.
    return QRegularExpression(QRegularExpression::anchoredPattern(expression),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

FilterEvaluator::Compiled FilterEvaluator::compile(const FilterNode& node, const ColumnLookup& columns)
{
    Compiled compiled;
    compiled.group = node.isGroup();
    if (compiled.group) {
        compiled.groupOperator = node.groupOperator();
        for (const FilterNode& child : node.children()) {
            // Empty children are dropped, so they neither let every row through an "or" nor count
            // in a negated group.
            if (!child.isEmpty())
                compiled.children.push_back(compile(child, columns));
        }
        return compiled;
    }
    compiled.op = node.op();
    compiled.negated = negative(compiled.op);
    compiled.column = columns(node.fieldName(), FilterOperators::takesText(compiled.op));
    QVariantList values = node.values();
    if (FilterOperators::takesText(compiled.op)) {
        // Without a value the text is empty: any non-empty display text begins with it, ends with
        // it and contains it, but does not match it as a Like pattern.
        compiled.text = values.isEmpty() ? QString() : GridValue::textOf(values.first());
        if (compiled.op == FilterOperator::Like || compiled.op == FilterOperator::NotLike)
            compiled.pattern = likeExpression(compiled.text);
    }
    // Bounds given in reverse are swapped, so between 9 and 3 accepts 3 to 9; unswapped, no value
    // could meet both tests.
    if ((compiled.op == FilterOperator::Between || compiled.op == FilterOperator::NotBetween)
        && values.size() == 2 && GridValue::compare(values[0], values[1], QCollator()) > 0)
        std::swap(values[0], values[1]);
    // Kinds and numbers are worked out once here rather than again for each row. A null operand
    // carries only its kind.
    for (const QVariant& value : values) {
        Operand operand;
        operand.kind = GridValue::kindOf(value);
        if (operand.kind == GridValue::Kind::Text)
            operand.text = GridValue::textOf(value);
        else if (operand.kind != GridValue::Kind::Null)
            operand.number = GridValue::numberOf(value);
        compiled.operands.push_back(std::move(operand));
    }
    return compiled;
}

std::vector<int> FilterEvaluator::matchingRows(int rows) const
{
    // A negative count gives an empty list instead of a huge size.
    std::vector<int> all(size_t(std::max(0, rows)));
    std::iota(all.begin(), all.end(), 0);
    return passing(m_root, all);
}

// Returns the part of rows that the node keeps, in the same order. The rows passed in must be
// ascending, and callers rely on the result being a subset of them.
std::vector<int> FilterEvaluator::passing(const Compiled& node, const std::vector<int>& rows) const
{
    if (!node.group)
        return passingCondition(node, rows);
    // A group without children sets no condition and keeps all its rows, even under NotAnd or
    // NotOr.
    if (node.children.empty())
        return rows;
    const bool any
        = node.groupOperator == FilterGroupOperator::Or || node.groupOperator == FilterGroupOperator::NotOr;
    // The rows the group's own operator lets through: for "and" those every child keeps, for "or" those some
    // child keeps.
    std::vector<int> kept;
    if (any) {
        // Rows no child has taken yet. Each child tests only these, so no row is taken twice: from
        // 0 to 3, a first child taking 1 and 3 leaves 0 and 2; if the second takes 0, the merge
        // gives 0, 1, 3.
        std::vector<int> open = rows;
        for (const Compiled& child : node.children) {
            if (open.empty())
                break;
            std::vector<int> taken = passing(child, open);
            std::vector<int> left;
            // The unsigned subtraction holds only because taken is a subset of open.
            left.reserve(open.size() - taken.size());
            std::set_difference(
                open.begin(), open.end(), taken.begin(), taken.end(), std::back_inserter(left));
            std::vector<int> joined;
            joined.reserve(kept.size() + taken.size());
            std::merge(kept.begin(), kept.end(), taken.begin(), taken.end(), std::back_inserter(joined));
            kept.swap(joined);
            open.swap(left);
        }
    } else {
        kept = rows;
        for (const Compiled& child : node.children) {
            if (kept.empty())
                break;
            // Each child sees only the rows that the ones before it kept, so a child that drops
            // many rows spares the later ones work.
            kept = passing(child, kept);
        }
    }
    const bool negated = node.groupOperator == FilterGroupOperator::NotAnd
        || node.groupOperator == FilterGroupOperator::NotOr;
    if (!negated)
        return kept;
    // The complement is taken within the rows given to this group, not the whole table: with 1, 4
    // and 6 given and 4 kept, a negated group returns 1 and 6.
    std::vector<int> others;
    others.reserve(rows.size() - kept.size());
    std::set_difference(rows.begin(), rows.end(), kept.begin(), kept.end(), std::back_inserter(others));
    return others;
}

std::vector<int> FilterEvaluator::passingCondition(const Compiled& node, const std::vector<int>& rows) const
{
    std::vector<int> kept;
    for (const int row : rows) {
        if (testCondition(node, row))
            kept.push_back(row);
    }
    return kept;
}

bool FilterEvaluator::testCondition(const Compiled& node, int row) const
{
    // A column without data, or a row outside it, sets no condition. This comes before any
    // negation, so negated operators keep such a row too.
    if (!node.column.raw || row < 0 || row >= int(node.column.raw->size()))
        return true;
    static const QString noText;
    const QVariant& raw = (*node.column.raw)[row];
    const GridValue::Kind kind = node.column.kinds ? (*node.column.kinds)[row] : GridValue::kindOf(raw);
    QString spare;
    const QString& text = kind == GridValue::Kind::Text ? GridValue::textRef(raw, spare) : noText;
    // Empty text counts as blank like a null, but only a null is settled below without a
    // comparison; empty text is still compared with the operands.
    const bool blank = kind == GridValue::Kind::Null || (kind == GridValue::Kind::Text && text.isEmpty());
    switch (node.op) {
    case FilterOperator::Blank:
    case FilterOperator::IsBlank:
        return blank;
    case FilterOperator::IsNotBlank:
        return !blank;
    default:
        break;
    }
    // A null cell fails every comparison and passes every negated one: "not equal to 5" keeps it,
    // "less than 5" drops it.
    if (kind == GridValue::Kind::Null)
        return node.negated;
    // A row beyond the display texts is matched as empty text.
    const QString& display = node.column.display && row < int(node.column.display->size())
        ? (*node.column.display)[row]
        : noText;
    // Comparing with != applies the negation: a positive result of true becomes false when
    // node.negated is set, and false becomes true.
    return positive(node, Cell { raw, kind, text, display }) != node.negated;
}

// Exact equality within one kind, as GridValue::equals. Inlined, like positive(): both run once per row.
Q_ALWAYS_INLINE bool FilterEvaluator::equals(const Cell& cell, const Operand& operand)
{
    if (cell.kind != operand.kind)
        return false;
    // Text equality is exact, case included, and does not go through the collator that orders text
    // in compare().
    if (cell.kind == GridValue::Kind::Text)
        return cell.text == operand.text;
    return GridValue::numberOf(cell.raw) == operand.number;
}

// The order of two values of one kind, as GridValue::compare.
int FilterEvaluator::compare(const Cell& cell, const Operand& operand) const
{
    if (cell.kind == GridValue::Kind::Text)
        return m_collator.compare(cell.text, operand.text);
    const double number = GridValue::numberOf(cell.raw);
    return number < operand.number ? -1 : (operand.number < number ? 1 : 0);
}

// The condition in its positive form (equals for "does not equal", like for "not like"...).
Q_ALWAYS_INLINE bool FilterEvaluator::positive(const Compiled& node, const Cell& cell) const
{
    static const Operand none;
    const std::vector<Operand>& operands = node.operands;
    const Operand& first = operands.empty() ? none : operands.front();
    const auto sameKind = [&](const Operand& operand) { return operand.kind == cell.kind; };
    switch (node.op) {
    case FilterOperator::Equal:
    case FilterOperator::NotEqual:
        return equals(cell, first);
    case FilterOperator::Less:
        // A cell of another kind fails the order tests instead of being converted, so a text "7"
        // is not less than the number 9.
        return sameKind(first) && compare(cell, first) < 0;
    case FilterOperator::LessEqual:
        return sameKind(first) && compare(cell, first) <= 0;
    case FilterOperator::Greater:
        return sameKind(first) && compare(cell, first) > 0;
    case FilterOperator::GreaterEqual:
        return sameKind(first) && compare(cell, first) >= 0;
    case FilterOperator::Between:
    case FilterOperator::NotBetween:
        // Both bounds are included. Anything but two operands of the cell's kind fails here, so
        // NotBetween then keeps the row.
        return operands.size() == 2 && sameKind(operands[0]) && sameKind(operands[1])
            && compare(cell, operands[0]) >= 0 && compare(cell, operands[1]) <= 0;
    case FilterOperator::In:
    case FilterOperator::NotIn:
        // An empty list matches nothing: In drops the row and NotIn keeps it.
        return std::any_of(
            operands.begin(), operands.end(), [&](const Operand& operand) { return equals(cell, operand); });
    case FilterOperator::Like:
    case FilterOperator::NotLike:
        // The text operators read the display text, not the raw value, so they see a number or
        // date as it is shown.
        return node.pattern.match(cell.display).hasMatch();
    case FilterOperator::BeginsWith:
    case FilterOperator::NotBeginsWith:
        return cell.display.startsWith(node.text, Qt::CaseInsensitive);
    case FilterOperator::EndsWith:
    case FilterOperator::NotEndsWith:
        return cell.display.endsWith(node.text, Qt::CaseInsensitive);
    case FilterOperator::Contains:
    case FilterOperator::NotContains:
        return cell.display.contains(node.text, Qt::CaseInsensitive);
    default:
        // The blank operators never get here, as testCondition() has already answered them.
        return false;
    }
}
