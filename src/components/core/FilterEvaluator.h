#pragma once

#include "components/core/FilterNode.h"
#include "components/core/GridValue.h"

#include <QCollator>
#include <QRegularExpression>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

// A filter made ready to test many rows: fields resolved to the columns' value vectors once, patterns
// compiled once. Raw values decide the comparisons; the pattern operators (like, begins with, contains...)
// match the shown text, ignoring case. A null takes part in no comparison: the positive operators reject it
// and their negations ("does not equal", "not like"...) let it through. A condition on an unknown field and
// an empty group let every row through.
class FilterEvaluator
{
public:
    struct Column
    {
        const std::vector<QVariant>* raw = nullptr;
        const std::vector<GridValue::Kind>* kinds = nullptr; // of the raw values, when known
        const std::vector<QString>* display = nullptr;
    };
    // The column of a field; the shown texts are asked for only when a condition matches them.
    using ColumnLookup = std::function<Column(const QString& fieldName, bool needsDisplay)>;

    FilterEvaluator(const FilterNode& root, const ColumnLookup& columns, const QCollator& collator);

    // The rows among 0 .. rows - 1 that pass, in order. Each condition is tested over the rows still in
    // question, one column at a time: an "and" only tests what its earlier conditions kept, an "or" only what
    // they let go.
    std::vector<int> matchingRows(int rows) const;

    // A like pattern ('%' any series of characters, '_' any single character) as a whole-text expression.
    static QRegularExpression likeExpression(const QString& pattern);

private:
    // A value of a condition, its kind, number and text worked out once for all rows.
    struct Operand
    {
        GridValue::Kind kind = GridValue::Kind::Null;
        double number = 0;
        QString text;
    };

    // One row's value of a condition's column, read once for all the tests on it.
    struct Cell
    {
        const QVariant& raw;
        GridValue::Kind kind;
        const QString& text; // of a text value
        const QString& display;
    };

    struct Compiled
    {
        bool group = true;
        FilterGroupOperator groupOperator = FilterGroupOperator::And;
        std::vector<Compiled> children;
        FilterOperator op = FilterOperator::Equal;
        bool negated = false; // a "not" operator: the positive form is tested and its answer turned round
        Column column;
        std::vector<Operand> operands;
        QString text;
        QRegularExpression pattern;
    };

    static Compiled compile(const FilterNode& node, const ColumnLookup& columns);
    std::vector<int> passing(const Compiled& node, const std::vector<int>& rows) const;
    std::vector<int> passingCondition(const Compiled& node, const std::vector<int>& rows) const;
    bool testCondition(const Compiled& node, int row) const;
    bool positive(const Compiled& node, const Cell& cell) const;
    static bool equals(const Cell& cell, const Operand& operand);
    int compare(const Cell& cell, const Operand& operand) const;

    Compiled m_root;
    QCollator m_collator;
};
