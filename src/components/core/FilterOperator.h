#pragma once

#include <QList>
#include <QString>

#include <optional>

// The comparisons a filter condition can make, in the order the operator lists show them.
enum class FilterOperator {
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Like,
    NotLike,
    Between,
    NotBetween,
    In,
    NotIn,
    Blank,
    IsBlank,
    IsNotBlank,
    BeginsWith,
    NotBeginsWith,
    EndsWith,
    NotEndsWith,
    Contains,
    NotContains,
};

// How a group joins its conditions; the NOT forms negate the joined result.
enum class FilterGroupOperator { And, Or, NotAnd, NotOr };

// Names and shapes of the operators: the text shown (through ComponentTexts, family "FilterOperator" and
// "FilterControl"), the word stored in filter files, and how many values each one takes.
class FilterOperators
{
public:
    static QList<FilterOperator> all();
    static QString builtInText(FilterOperator op);
    static QString text(FilterOperator op);
    static QString identifier(FilterOperator op);
    static std::optional<FilterOperator> fromIdentifier(const QString& identifier);

    // 0 (blank tests), 1, 2 (between) or -1 for one or more (in, not in).
    static int valueCount(FilterOperator op);
    // Operators that match a pattern against the shown text, so their value is text whatever the column
    // holds.
    static bool takesText(FilterOperator op);

    static QList<FilterGroupOperator> allGroups();
    static QString builtInText(FilterGroupOperator op);
    static QString text(FilterGroupOperator op);
    static QString identifier(FilterGroupOperator op);
    static std::optional<FilterGroupOperator> groupFromIdentifier(const QString& identifier);
};
