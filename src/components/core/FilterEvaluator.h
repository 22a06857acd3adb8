#pragma once

#include "components/core/FilterNode.h"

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
        const std::vector<QString>* display = nullptr;
    };
    using ColumnLookup = std::function<Column(const QString& fieldName)>;

    FilterEvaluator(const FilterNode& root, const ColumnLookup& columns, const QCollator& collator);

    bool matches(int row) const;

    // A like pattern ('%' any series of characters, '_' any single character) as a whole-text expression.
    static QRegularExpression likeExpression(const QString& pattern);

private:
    struct Compiled
    {
        bool group = true;
        FilterGroupOperator groupOperator = FilterGroupOperator::And;
        std::vector<Compiled> children;
        FilterOperator op = FilterOperator::Equal;
        Column column;
        QVariantList values;
        QString text;
        QRegularExpression pattern;
    };

    static Compiled compile(const FilterNode& node, const ColumnLookup& columns);
    bool test(const Compiled& node, int row) const;
    bool testCondition(const Compiled& node, int row) const;
    bool positive(const Compiled& node, const QVariant& raw, const QString& display) const;

    Compiled m_root;
    QCollator m_collator;
};
