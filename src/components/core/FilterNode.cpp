/*
 * Builds, searches, describes and compares filter trees. The two factories fill only the members
 * of their own kind and leave the others at their defaults, so the methods that walk the tree ask
 * isGroup() first and then go down through the children by recursion. Wherever a value is put into
 * words, a given value text wins over one derived from the raw value.
 */
#include "components/core/FilterNode.h"

#include "components/core/ComponentTexts.h"
#include "components/core/GridValue.h"

FilterNode::FilterNode() = default;

QPair<QString, QString> FilterNode::editTexts() const
{
    // There may be fewer texts than values, or none. Past the end value(i) gives an invalid
    // QVariant, so asking for the second text of a one-value condition is allowed.
    const auto textAt = [this](int i) {
        return i < m_valueTexts.size() ? m_valueTexts[i] : GridValue::toEditText(m_values.value(i));
    };
    if (FilterOperators::valueCount(m_op) == -1) {
        QStringList texts;
        for (int i = 0; i < m_values.size(); ++i)
            texts << textAt(i);
        return { texts.join(QLatin1Char(';')), QString() };
    }
    return { textAt(0), textAt(1) };
}

FilterNode FilterNode::group(FilterGroupOperator op, std::vector<FilterNode> children)
{
    FilterNode node;
    node.m_groupOperator = op;
    node.m_children = std::move(children);
    return node;
}

// The number of values is taken as given; parseNode in FilterFile.cpp checks it against valueCount
// before it calls this.
FilterNode FilterNode::condition(
    const QString& fieldName, FilterOperator op, const QVariantList& values, const QStringList& valueTexts)
{
    FilterNode node;
    node.m_kind = Kind::Condition;
    node.m_fieldName = fieldName;
    node.m_op = op;
    node.m_values = values;
    node.m_valueTexts = valueTexts;
    return node;
}

bool FilterNode::isEmpty() const
{
    if (!isGroup())
        return false;
    for (const FilterNode& child : m_children) {
        if (!child.isEmpty())
            return false;
    }
    return true;
}

bool FilterNode::onlyConcerns(const QString& fieldName) const
{
    const QStringList fields = fieldNames();
    // Without this a filter with no conditions would pass the loop untested and count as being
    // about any field.
    if (fields.isEmpty())
        return false;
    for (const QString& field : fields) {
        if (field.compare(fieldName, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

QStringList FilterNode::fieldNames() const
{
    if (!isGroup())
        return { m_fieldName };
    QStringList fields;
    for (const FilterNode& child : m_children)
        fields << child.fieldNames();
    return fields;
}

// Past the end of both lists the result is an empty text.
QString FilterNode::valueText(int index) const
{
    if (index < m_valueTexts.size())
        return m_valueTexts[index];
    return index < m_values.size() ? GridValue::toEditText(m_values[index]) : QString();
}

QString FilterNode::conditionText(const std::function<QString(const QString&)>& captionOf) const
{
    QString text = captionOf(m_fieldName) + QLatin1Char(' ') + FilterOperators::text(m_op);
    const int count = FilterOperators::valueCount(m_op);
    if (count == 2) {
        // One arg() call with all three texts fills the places in a single pass, so a value that
        // itself contains "%3" is left alone.
        text += QStringLiteral(" %1 %2 %3")
                    .arg(valueText(0),
                        ComponentTexts::get(QStringLiteral("FilterControl"), QStringLiteral("AND")).toLower(),
                        valueText(1));
    } else if (count == -1) {
        QStringList texts;
        for (int i = 0; i < m_values.size(); ++i)
            texts << valueText(i);
        text += QStringLiteral(" (") + texts.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (count == 1) {
        const QString value = valueText(0);
        // Only the pattern operators put their value in quotes: with the built-in texts, Name like
        // 'A%' but Price equals 5.
        text += QLatin1Char(' ')
            + (FilterOperators::takesText(m_op) ? QLatin1Char('\'') + value + QLatin1Char('\'') : value);
    }
    return text;
}

QString FilterNode::toText(const std::function<QString(const QString&)>& captionOf) const
{
    if (!isGroup())
        return conditionText(captionOf);
    // Empty groups are left out before joining, as they would leave a joiner with nothing beside
    // it; the count of what remains also decides on parentheses.
    std::vector<const FilterNode*> shown;
    for (const FilterNode& child : m_children) {
        if (!child.isEmpty())
            shown.push_back(&child);
    }
    // A group among others goes in parentheses; alone in its parent it needs none.
    QStringList parts;
    for (const FilterNode* child : shown) {
        const QString part = child->toText(captionOf);
        const bool nested = shown.size() > 1 && child->isGroup() && child->m_children.size() > 1;
        parts << (nested ? QLatin1Char('(') + part + QLatin1Char(')') : part);
    }
    const bool negated
        = m_groupOperator == FilterGroupOperator::NotAnd || m_groupOperator == FilterGroupOperator::NotOr;
    // A negated group is joined with the plain word and negated as a whole: NotAnd over a and b
    // reads NOT (a AND b).
    const FilterGroupOperator joiner
        = (m_groupOperator == FilterGroupOperator::And || m_groupOperator == FilterGroupOperator::NotAnd)
        ? FilterGroupOperator::And
        : FilterGroupOperator::Or;
    const QString joined = parts.join(QLatin1Char(' ') + FilterOperators::text(joiner) + QLatin1Char(' '));
    if (!negated)
        return joined;
    // "NOT" alone is no text of ours: the negated group's own text starts with it.
    const QString notText = FilterOperators::text(m_groupOperator);
    // Takes what stands before the first blank, so "NOT AND" gives "NOT". A replacement text for a
    // negated group must keep its negating word first.
    const QString notWord = notText.section(QLatin1Char(' '), 0, 0);
    return notWord + QStringLiteral(" (") + joined + QLatin1Char(')');
}

// Value texts are not compared, as they only affect the wording. Children must match in order, and
// field names must match in case, unlike in onlyConcerns.
bool FilterNode::operator==(const FilterNode& other) const
{
    if (m_kind != other.m_kind)
        return false;
    if (isGroup())
        return m_groupOperator == other.m_groupOperator && m_children == other.m_children;
    if (m_fieldName != other.m_fieldName || m_op != other.m_op || m_values.size() != other.m_values.size())
        return false;
    for (int i = 0; i < m_values.size(); ++i) {
        // The types must agree as well: an int 5 and a double 5 make two different conditions.
        if (!GridValue::equals(m_values[i], other.m_values[i])
            || m_values[i].metaType() != other.m_values[i].metaType())
            return false;
    }
    return true;
}
