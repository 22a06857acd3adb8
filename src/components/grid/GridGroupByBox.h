#pragma once

#include <QWidget>

class GridViewModel;

// The band above a DataGrid's header: while nothing is grouped it shows its hint ("Drag a column header here
// to group by that column"); otherwise one button per group column, in group order, stepped down one half
// row per level. A column header dropped here groups by it at the drop place; a group button dragged out and
// dropped outside ungroups, and a click on it turns its group order around.
//
// While something is grouped the box takes the focus by Tab, before the rows, with one group button focused
// (a dotted frame): Left/Right (Home/End) choose it, Ctrl+Left/Right move its group one place (as a drop
// there would), Space or Enter turn its order around (as a click), Delete or Backspace remove it from the
// grouping (as a drag out), Esc goes to the rows. Its accessible name says which group is focused.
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
    // The place of the group button with the keyboard focus; -1 while nothing is grouped.
    int focusGroup() const;
    // The keys of the box, as its accessible description gives them.
    static QString keyboardHelp();

signals:
    void columnDropped(int column, int position);
    void groupClicked(int column);
    void groupDraggedOut(int column);
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setFocusGroup(int place);
    void updateAccessibleTexts();
    int buttonHeight() const;
    int groupIndexAt(const QPoint& pos) const;

    GridViewModel* m_model;
    const QObject* m_owner;
    int m_pressedGroup = -1;
    QPoint m_pressPos;
    int m_dropMarker = -1;
    // The focused group, by its column so that it stays focused where it moves; its place when it goes.
    int m_focusColumn = -1;
    int m_focusPlace = 0;
};
