#pragma once

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QFrame;
class QSortFilterProxyModel;
class QTreeView;

// A combo box that picks one row of a list model: it shows the row's list field and holds its key field.
// Field names are the model's horizontal header texts, matched without regard to case. The drop-down list
// shows the columns added with addListColumn, under their captions; it opens from the button, Alt+Down or F4;
// a click or Enter on a row chooses it, Esc or a click outside closes the list without a change. While the
// list is closed, Up, Down, Page Up, Page Down, Home, End and the mouse wheel move the choice.
//
// Typing searches the list texts, in the closed box and in the open list: letters that follow each other
// within the application's keyboard input interval form a prefix, matched without regard to case or accents
// from the current row on, which keeps its place while it still fits. After a pause a letter starts a new
// search from the next row; the same letter repeated steps through the rows it begins. The closed box
// chooses the row found; the open list only moves to it, and Enter chooses it.
//
// closeUp() comes at every closing of the list, chosen or not. choiceChanged() comes once for each change of
// the chosen row while the list is closed (typing, keys, wheel), never for a choice in the open list, which
// the closeUp() after it covers. A window connecting both hears each user action once. clear(), refreshes
// of the model and keys or wheel steps that leave the choice where it was emit neither.
//
// The choice changes only through the user (or clear()), whatever happens to the list. Its key and text are
// offered only while the list holds a row with the key: a refresh that drops the chosen row leaves an empty
// text and keyValue(), so nobody works on a row the list no longer offers, and one that brings the row back
// gives both again. Assistive technology reads the shown text as the box's value.
class LookupComboBox : public QWidget
{
    Q_OBJECT

public:
    explicit LookupComboBox(QWidget* parent = nullptr);
    ~LookupComboBox() override;

    // The list model is not owned; the box follows it as it is refreshed.
    void setListSource(QAbstractItemModel* model);
    QAbstractItemModel* listSource() const { return m_source; }
    void setKeyField(const QString& fieldName);
    void setListField(const QString& fieldName);
    void addListColumn(const QString& caption, const QString& fieldName);

    QVariant keyValue() const;
    QString text() const;
    void clear();

    bool isListShown() const;
    // The drop-down list, for tests and for the window's look.
    QTreeView* listView() const { return m_view; }

    // Keyboard search tells a growing prefix from a new search by the milliseconds this returns between two
    // letters; tests give a clock of their own that only moves when they let a pause pass.
    void setSearchClock(std::function<qint64()> milliseconds);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void showList();
    void hideList();

signals:
    // The drop-down list has closed, whether or not a row was chosen.
    void closeUp();
    // The chosen row changed while the list was closed.
    void choiceChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ListColumn
    {
        QString caption;
        QString fieldName;
    };

    int fieldColumn(const QString& fieldName) const;
    QVariant sourceValue(int row, int column, int role) const;
    QString rowText(int row) const;
    QVariant rowKey(int row) const;
    int rowOfKey() const;
    void choose(int sourceRow);
    void chooseWhileClosed(int sourceRow);
    int steppedRow(int steps) const;
    bool moveByKey(int key);
    int searchedRow(const QString& typed, int currentRow);
    void searchList(const QString& typed);
    void setListRow(int sourceRow);
    void arrangeColumns();
    void placeList();
    QSize sizeForText(int characters) const;

    QPointer<QAbstractItemModel> m_source;
    QString m_keyField;
    QString m_listField;
    QList<ListColumn> m_columns;
    QVariant m_key;
    QString m_text;
    // Rows may share a key; the one chosen last is the one meant while it still holds the key.
    int m_row = -1;

    std::function<qint64()> m_clock;
    QElapsedTimer m_sinceCreated;
    QString m_search;
    qint64 m_lastTyped = 0;
    int m_wheelAngle = 0;

    QFrame* m_popup;
    QTreeView* m_view;
    QSortFilterProxyModel* m_proxy;
    QMetaObject::Connection m_headerConnection;
};
