#pragma once

#include <QHash>
#include <QHeaderView>
#include <QPoint>

class QMimeData;

// The column header of a DataGrid. Each section shows its caption, its sort arrow and a filter button (drawn
// in the section; a click on it asks for the column's filter list). A click elsewhere asks for sorting, with
// the keyboard modifiers (shift adds a sort key). Sections are dragged as columns: dropped on the header they
// move, dropped on the group-by box they group. Column drags carry the owning grid, so another grid refuses
// them.
//
// By keyboard the header takes the focus by Tab, right after the rows. One visible section then has the
// keyboard focus, marked by a dotted frame: Left/Right (Home/End) move it, Ctrl+Left/Right move its column,
// Space or Enter ask for sorting (Ctrl or Shift: as a further key), Delete takes the column out of the sort
// keys, Alt+Down or F4 ask for the filter list, the Menu key or Shift+F10 for the header menu, and Esc for
// the way back to the rows. Screen readers see one column header per visible section, with its sort and
// filter state as its description.
class GridHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit GridHeaderView(const QObject* owner, QWidget* parent = nullptr);

    static QMimeData* columnMimeData(const QObject* owner, int column, bool fromGroupBox);
    // The column carried by a drag of this owner's columns; false for anything else.
    static bool readColumnMimeData(
        const QMimeData* data, const QObject* owner, int* column, bool* fromGroupBox);

    // The filter button of a section, in the header's viewport coordinates.
    QRect filterButtonRect(int logicalIndex) const;
    QRect sectionRect(int logicalIndex) const;

    // The section with the keyboard focus, kept on a visible one; -1 when none is visible.
    int focusSection() const;
    void setFocusSection(int logicalIndex);
    // The keys of the header, as its tooltip and accessible description give them.
    static QString keyboardHelp();

signals:
    void sortRequested(int column, Qt::KeyboardModifiers modifiers);
    void filterButtonClicked(int column);
    // A column dropped on the header, to go before the section now at visual position `visualIndex`
    // (count() for the end).
    void columnDropped(int column, int visualIndex, bool fromGroupBox);
    void contextMenuRequested(int column, const QPoint& globalPos);
    // Ctrl+Left/Right: the column to the visual place given (among all sections).
    void moveRequested(int column, int visualIndex);
    // Esc: the focus goes back to the rows.
    void leaveRequested();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The visible section `steps` places left (negative) or right of the focused one, stopping at the ends.
    int visibleNeighbour(int steps) const;
    void announceFocus();
    QPoint menuPosition(int logicalIndex) const;
    bool atResizeHandle(const QPoint& pos) const;
    int dropVisualIndex(const QPoint& pos) const;
    void startColumnDrag(int logicalIndex);

    const QObject* m_owner;
    int m_pressedSection = -1;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    int m_dropMarker = -1; // x of the insertion mark while a column is dragged over
    mutable int m_focusSection = -1;

    // What a section's contents measured, and what they were measured from.
    struct MeasuredSection
    {
        QString basis;
        QSize size;
    };
    mutable QHash<int, MeasuredSection> m_measured;
};
