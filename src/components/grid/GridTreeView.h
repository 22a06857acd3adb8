#pragma once

#include <QTreeView>

class GridViewModel;
class GridItemDelegate;

// The rows part of a DataGrid: a flat QTreeView over a GridViewModel with uniform row heights. It draws the
// group lines across the whole width, opens and closes groups (click on the box, double click, keys), hides
// the selection while it lacks the focus (when asked to) and draws the focus rectangle around the whole
// current row.
//
// Keys on a group line: Right or + opens it (Right again goes to its first line), Left or - closes it (Left
// again goes to the group holding it), Enter opens or closes it. On a data row of a grouped view, Left or -
// closes the row's group and focuses its line. Alt+Up asks for the header (headerFocusRequested).
class GridTreeView : public QTreeView
{
    Q_OBJECT

public:
    explicit GridTreeView(QWidget* parent = nullptr);

    void setGridModel(GridViewModel* model);
    GridViewModel* gridModel() const { return m_model; }
    GridItemDelegate* gridDelegate() const { return m_delegate; }

    void setSelectionHiddenWithoutFocus(bool hidden);
    bool selectionHiddenWithoutFocus() const { return m_hideSelection; }
    void setFocusRectDrawn(bool drawn);
    bool focusRectDrawn() const { return m_focusRect; }
    void setRowSelect(bool rowSelect);
    bool rowSelect() const { return m_rowSelect; }

    // Whether selected rows show as selected just now.
    bool selectionShown() const;
    // Pixels each group level indents its lines.
    int groupIndent() const;
    // Where a group line's expand box is, in viewport coordinates.
    QRect expandBoxRect(int line) const;
    // The visual rectangle of a whole line (all columns), in viewport coordinates.
    QRect lineRect(int line) const;
    static void drawDottedFrame(QPainter* painter, const QRect& rect, const QColor& color);
    // Lays out the lines now if a layout is still pending (it otherwise waits for the event loop).
    void completePendingLayout() { executeDelayedItemsLayout(); }

signals:
    // A double click on a data row, or on the empty part below the rows.
    void dataDoubleClicked();
    void contextMenuRequested(const QPoint& globalPos);
    void viewportResized();
    void currentLineChanged();
    void headerFocusRequested();

protected:
    void drawRow(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void openMenuAtCurrentRow();
    void drawGroupLine(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void drawFocusFrame(QPainter* painter, const QRect& rect) const;
    void toggleGroup(int line);
    void announceExpansion(int line);
    // The group line holding a line: the nearest group line above it of a lower level; -1 at the top.
    int parentGroupLine(int line) const;
    void focusLine(int line);
    bool groupKey(QKeyEvent* event);

    GridViewModel* m_model = nullptr;
    GridItemDelegate* m_delegate = nullptr;
    bool m_hideSelection = true;
    bool m_focusRect = true;
    bool m_rowSelect = true;
};
