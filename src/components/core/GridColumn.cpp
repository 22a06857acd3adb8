/*
 * Sets up a column, keeping its design width at 1 or more.
 */
#include "components/core/GridColumn.h"

#include <algorithm>

GridColumn::GridColumn(const QString& caption, const QString& fieldName, int designWidth)
    : m_caption(caption)
    , m_fieldName(fieldName)
    , m_designWidth(std::max(1, designWidth))
{
}
