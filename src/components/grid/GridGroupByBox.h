#pragma once

#include <QWidget>

class GridViewModel;

// The band above a DataGrid's header: while nothing is grouped it shows its hint ("Drag a column header here
// to group by that column"); otherwise one button per group column, in group order, stepped down one half
// row per level. A column header dropped here groups by it at the drop place; a group button dragged out and
// dropped outside ungroups, and a click on it turns its group order around.
class GridGroupByBox : public QWidget
{
    Q_OBJECT

public:
    GridGroupByBox(GridViewModel* model, const QObject* owner, QWidget* parent = nullptr);

    // The hint shown while nothing is grouped, as it reads now.
    static QString hintText();
    QRect buttonRect(int groupIndex) const;
    // The group place a drop at `pos` takes.
    int dropPosition(const QPoint& pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The group columns changed: lay the buttons out again.
    void refresh();

signals:
    void columnDropped(int column, int position);
    void groupClicked(int column);
    void groupDraggedOut(int column);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int buttonHeight() const;
    int groupIndexAt(const QPoint& pos) const;

    GridViewModel* m_model;
    const QObject* m_owner;
    int m_pressedGroup = -1;
    QPoint m_pressPos;
    int m_dropMarker = -1;
};
