/*
 * Carries one cell's position to the draw hook and reads the row's fields through the model;
 * without a model each field reads as an invalid QVariant.
 */
#include "components/grid/GridCellDraw.h"

#include "components/core/GridViewModel.h"

GridCellDraw::GridCellDraw(const GridViewModel* model, int row, int atColumn)
    : sourceRow(row)
    , column(atColumn)
    , m_model(model)
{
}

QVariant GridCellDraw::rawValue(const QString& fieldName) const
{
    return m_model ? m_model->rawValueOfField(sourceRow, fieldName) : QVariant();
}
