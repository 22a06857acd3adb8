#include "components/core/FilterEvaluator.h"

#include "components/core/GridValue.h"

#include <utility>

FilterEvaluator::FilterEvaluator(
    const FilterNode& root, const ColumnLookup& columns, const QCollator& collator)
    : m_root(compile(root, columns))
    , m_collator(collator)
{
}

QRegularExpression FilterEvaluator::likeExpression(const QString& pattern)
{
    QString expression;
    QString literal;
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
            if (!child.isEmpty())
                compiled.children.push_back(compile(child, columns));
        }
        return compiled;
    }
    compiled.op = node.op();
    compiled.column = columns(node.fieldName());
    compiled.values = node.values();
    if (FilterOperators::takesText(compiled.op)) {
        compiled.text = compiled.values.isEmpty() ? QString() : GridValue::textOf(compiled.values.first());
        if (compiled.op == FilterOperator::Like || compiled.op == FilterOperator::NotLike)
            compiled.pattern = likeExpression(compiled.text);
    }
    if ((compiled.op == FilterOperator::Between || compiled.op == FilterOperator::NotBetween)
        && compiled.values.size() == 2
        && GridValue::compare(compiled.values[0], compiled.values[1], QCollator()) > 0)
        std::swap(compiled.values[0], compiled.values[1]);
    return compiled;
}

bool FilterEvaluator::matches(int row) const
{
    return test(m_root, row);
}

bool FilterEvaluator::test(const Compiled& node, int row) const
{
    if (!node.group)
        return testCondition(node, row);
    if (node.children.empty())
        return true;
    const bool any
        = node.groupOperator == FilterGroupOperator::Or || node.groupOperator == FilterGroupOperator::NotOr;
    bool result = !any;
    for (const Compiled& child : node.children) {
        if (test(child, row) == any) {
            result = any;
            break;
        }
    }
    const bool negated = node.groupOperator == FilterGroupOperator::NotAnd
        || node.groupOperator == FilterGroupOperator::NotOr;
    return negated ? !result : result;
}

namespace {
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

bool FilterEvaluator::testCondition(const Compiled& node, int row) const
{
    if (!node.column.raw || row < 0 || row >= int(node.column.raw->size()))
        return true;
    const QVariant& raw = (*node.column.raw)[row];
    static const QString noText;
    const QString& display = node.column.display && row < int(node.column.display->size())
        ? (*node.column.display)[row]
        : noText;
    const bool blank = GridValue::isBlank(raw);
    switch (node.op) {
    case FilterOperator::Blank:
    case FilterOperator::IsBlank:
        return blank;
    case FilterOperator::IsNotBlank:
        return !blank;
    default:
        break;
    }
    if (GridValue::kindOf(raw) == GridValue::Kind::Null)
        return negative(node.op);
    const bool result = positive(node, raw, display);
    return negative(node.op) ? !result : result;
}

// The condition in its positive form (equals for "does not equal", like for "not like"...).
bool FilterEvaluator::positive(const Compiled& node, const QVariant& raw, const QString& display) const
{
    const auto sameKind
        = [&](const QVariant& value) { return GridValue::kindOf(value) == GridValue::kindOf(raw); };
    const auto compareTo = [&](const QVariant& value) { return GridValue::compare(raw, value, m_collator); };
    const QVariant first = node.values.isEmpty() ? QVariant() : node.values.first();
    switch (node.op) {
    case FilterOperator::Equal:
    case FilterOperator::NotEqual:
        return GridValue::equals(raw, first);
    case FilterOperator::Less:
        return sameKind(first) && compareTo(first) < 0;
    case FilterOperator::LessEqual:
        return sameKind(first) && compareTo(first) <= 0;
    case FilterOperator::Greater:
        return sameKind(first) && compareTo(first) > 0;
    case FilterOperator::GreaterEqual:
        return sameKind(first) && compareTo(first) >= 0;
    case FilterOperator::Between:
    case FilterOperator::NotBetween:
        return node.values.size() == 2 && sameKind(node.values[0]) && sameKind(node.values[1])
            && compareTo(node.values[0]) >= 0 && compareTo(node.values[1]) <= 0;
    case FilterOperator::In:
    case FilterOperator::NotIn:
        for (const QVariant& value : node.values) {
            if (GridValue::equals(raw, value))
                return true;
        }
        return false;
    case FilterOperator::Like:
    case FilterOperator::NotLike:
        return node.pattern.match(display).hasMatch();
    case FilterOperator::BeginsWith:
    case FilterOperator::NotBeginsWith:
        return display.startsWith(node.text, Qt::CaseInsensitive);
    case FilterOperator::EndsWith:
    case FilterOperator::NotEndsWith:
        return display.endsWith(node.text, Qt::CaseInsensitive);
    case FilterOperator::Contains:
    case FilterOperator::NotContains:
        return display.contains(node.text, Qt::CaseInsensitive);
    default:
        return false;
    }
}
