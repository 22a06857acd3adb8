/*
 * Keeps the names of the filter operators and group operators in two tables and answers questions
 * about them. Each row ties an operator to a built-in text, which ComponentTexts may turn into the
 * shown one, and to an identifier, which FilterFile writes and reads. Going from operator to name
 * is an index into the table, going from identifier to operator is a search through it. How many
 * values an operator takes and whether they are patterns is decided by switches apart from the
 * tables.
 */
#include "components/core/FilterOperator.h"

#include "components/core/ComponentTexts.h"

namespace {
struct OperatorName
{
    FilterOperator op;
    const char* builtIn;
    // Part of the filter file format: once it is renamed, files holding the old word are refused.
    const char* identifier;
};

// "blank" and "is blank" are two entries with one meaning; both stay in the list, as users know them both.
constexpr OperatorName operatorNames[] = {
    { FilterOperator::Equal, "equals", "equal" },
    { FilterOperator::NotEqual, "does not equal", "notEqual" },
    { FilterOperator::Less, "is less than", "less" },
    { FilterOperator::LessEqual, "is less than or equal to", "lessEqual" },
    { FilterOperator::Greater, "is greater than", "greater" },
    { FilterOperator::GreaterEqual, "is greater than or equal to", "greaterEqual" },
    { FilterOperator::Like, "like", "like" },
    { FilterOperator::NotLike, "not like", "notLike" },
    { FilterOperator::Between, "between", "between" },
    { FilterOperator::NotBetween, "not between", "notBetween" },
    { FilterOperator::In, "in", "in" },
    { FilterOperator::NotIn, "not in", "notIn" },
    { FilterOperator::Blank, "blank", "blank" },
    { FilterOperator::IsBlank, "is blank", "isBlank" },
    { FilterOperator::IsNotBlank, "is not blank", "isNotBlank" },
    { FilterOperator::BeginsWith, "begins with", "beginsWith" },
    { FilterOperator::NotBeginsWith, "does not begin with", "notBeginsWith" },
    { FilterOperator::EndsWith, "ends with", "endsWith" },
    { FilterOperator::NotEndsWith, "does not end with", "notEndsWith" },
    { FilterOperator::Contains, "contains", "contains" },
    { FilterOperator::NotContains, "does not contain", "notContains" },
};

struct GroupName
{
    FilterGroupOperator op;
    const char* builtIn;
    const char* identifier;
};

// The rows must stand in the order of the enumerators, since nameOf uses the operator's number as
// the index.
constexpr GroupName groupNames[] = {
    { FilterGroupOperator::And, "AND", "and" },
    { FilterGroupOperator::Or, "OR", "or" },
    { FilterGroupOperator::NotAnd, "NOT AND", "notAnd" },
    { FilterGroupOperator::NotOr, "NOT OR", "notOr" },
};

// No search and no range check: the operator's number is the row. An enumerator added without a
// row in the same place would shift the names or read past the table.
const OperatorName& nameOf(FilterOperator op)
{
    return operatorNames[static_cast<int>(op)];
}
const GroupName& nameOf(FilterGroupOperator op)
{
    return groupNames[static_cast<int>(op)];
}
}

// The order is that of the table, so moving rows to reorder this list would break nameOf.
QList<FilterOperator> FilterOperators::all()
{
    QList<FilterOperator> list;
    for (const OperatorName& name : operatorNames)
        list << name.op;
    return list;
}

QString FilterOperators::builtInText(FilterOperator op)
{
    return QString::fromLatin1(nameOf(op).builtIn);
}

QString FilterOperators::text(FilterOperator op)
{
    return ComponentTexts::get(QStringLiteral("FilterOperator"), builtInText(op));
}

QString FilterOperators::identifier(FilterOperator op)
{
    return QString::fromLatin1(nameOf(op).identifier);
}

// The match is exact, case included: "notEqual" is found, "NotEqual" is not. Unknown words give
// nullopt, which parseNode reports with the line number.
std::optional<FilterOperator> FilterOperators::fromIdentifier(const QString& identifier)
{
    for (const OperatorName& name : operatorNames) {
        if (identifier == QLatin1String(name.identifier))
            return name.op;
    }
    return std::nullopt;
}

// The -1 stands for a list of any length from one up; editTexts and conditionText compare with
// exactly this number. An operator not named here counts as taking one value, so a new one with
// another count needs its own case.
int FilterOperators::valueCount(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Blank:
    case FilterOperator::IsBlank:
    case FilterOperator::IsNotBlank:
        return 0;
    case FilterOperator::Between:
    case FilterOperator::NotBetween:
        return 2;
    case FilterOperator::In:
    case FilterOperator::NotIn:
        return -1;
    default:
        return 1;
    }
}

// The operators whose value is a text to match; conditionText quotes their values. A new pattern
// operator has to be listed here, or it falls to false.
bool FilterOperators::takesText(FilterOperator op)
{
    switch (op) {
    case FilterOperator::Like:
    case FilterOperator::NotLike:
    case FilterOperator::BeginsWith:
    case FilterOperator::NotBeginsWith:
    case FilterOperator::EndsWith:
    case FilterOperator::NotEndsWith:
    case FilterOperator::Contains:
    case FilterOperator::NotContains:
        return true;
    default:
        return false;
    }
}

QList<FilterGroupOperator> FilterOperators::allGroups()
{
    QList<FilterGroupOperator> list;
    for (const GroupName& name : groupNames)
        list << name.op;
    return list;
}

QString FilterOperators::builtInText(FilterGroupOperator op)
{
    return QString::fromLatin1(nameOf(op).builtIn);
}

QString FilterOperators::text(FilterGroupOperator op)
{
    // The group words live under "FilterControl", not "FilterOperator"; conditionText takes its
    // "AND" between two values from the same place.
    return ComponentTexts::get(QStringLiteral("FilterControl"), builtInText(op));
}

QString FilterOperators::identifier(FilterGroupOperator op)
{
    return QString::fromLatin1(nameOf(op).identifier);
}

// Exact as well, so the built-in text "NOT AND" is not accepted, only "notAnd".
std::optional<FilterGroupOperator> FilterOperators::groupFromIdentifier(const QString& identifier)
{
    for (const GroupName& name : groupNames) {
        if (identifier == QLatin1String(name.identifier))
            return name.op;
    }
    return std::nullopt;
}
