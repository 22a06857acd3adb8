#pragma once

#include <QWidget>

class GridTreeView;

// The narrow strip left of a DataGrid's rows that marks the focused row with an arrow.
class GridRowIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit GridRowIndicator(GridTreeView* view, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridTreeView* m_view;
};
