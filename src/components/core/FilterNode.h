#pragma once

#include "components/core/FilterOperator.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

// One node of a grid filter: a group of nodes joined by a group operator, or a condition on one field.
// A condition's values are raw values of the field's type (a text for the pattern operators); its value
// texts, when given, are what the filter's description shows for them (the cells' display texts).
class FilterNode
{
public:
    enum class Kind { Group, Condition };

    FilterNode(); // an empty AND group: no filter
    static FilterNode group(FilterGroupOperator op, std::vector<FilterNode> children = {});
    static FilterNode condition(const QString& fieldName, FilterOperator op, const QVariantList& values = {},
        const QStringList& valueTexts = {});

    Kind kind() const { return m_kind; }
    bool isGroup() const { return m_kind == Kind::Group; }

    FilterGroupOperator groupOperator() const { return m_groupOperator; }
    void setGroupOperator(FilterGroupOperator op) { m_groupOperator = op; }
    const std::vector<FilterNode>& children() const { return m_children; }
    std::vector<FilterNode>& children() { return m_children; }
    void append(FilterNode child) { m_children.push_back(std::move(child)); }

    const QString& fieldName() const { return m_fieldName; }
    FilterOperator op() const { return m_op; }
    const QVariantList& values() const { return m_values; }
    const QStringList& valueTexts() const { return m_valueTexts; }

    // A condition's values as a user types them into the two value fields of the filter dialogs: the list of
    // an "in" condition joined by ';' in the first, otherwise one value in each.
    QPair<QString, QString> editTexts() const;

    // True when no condition is found anywhere below: such a filter lets every row through.
    bool isEmpty() const;
    // True when the node holds conditions and every one of them is on the given field (case-insensitive).
    bool onlyConcerns(const QString& fieldName) const;
    // Field names of every condition below, in order, repeats included.
    QStringList fieldNames() const;

    // The filter in words, as the filter bar shows it; captionOf turns a field name into its column caption.
    QString toText(const std::function<QString(const QString&)>& captionOf) const;

    bool operator==(const FilterNode& other) const;

private:
    QString conditionText(const std::function<QString(const QString&)>& captionOf) const;
    QString valueText(int index) const;

    Kind m_kind = Kind::Group;
    FilterGroupOperator m_groupOperator = FilterGroupOperator::And;
    std::vector<FilterNode> m_children;
    QString m_fieldName;
    FilterOperator m_op = FilterOperator::Equal;
    QVariantList m_values;
    QStringList m_valueTexts;
};
