#pragma once

#include <QDialog>

class DataGrid;
class QListWidget;

// The column customisation form of a DataGrid ("Customization"): its "Columns" page lists every column with
// a check box that shows or hides it. It is not modal and follows changes made elsewhere while open.
class GridCustomizationForm : public QDialog
{
    Q_OBJECT

public:
    explicit GridCustomizationForm(DataGrid* grid);

    QListWidget* columnList() const { return m_list; }
    // Lists the columns anew, with their current captions and visibility.
    void refresh();

private:
    DataGrid* m_grid;
    QListWidget* m_list;
};
