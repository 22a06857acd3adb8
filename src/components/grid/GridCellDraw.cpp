#include "components/grid/GridCellDraw.h"

#include "components/core/GridViewModel.h"

GridCellDraw::GridCellDraw(const GridViewModel* model, int sourceRow, int column)
    : sourceRow(sourceRow)
    , column(column)
    , m_model(model)
{
}

QVariant GridCellDraw::rawValue(const QString& fieldName) const
{
    return m_model ? m_model->rawValueOfField(sourceRow, fieldName) : QVariant();
}
