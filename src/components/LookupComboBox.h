#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QAbstractItemModel>
class QFrame;
class QSortFilterProxyModel;
class QTreeView;

// A combo box that picks one row of a list model: it shows the row's list field and holds its key field.
// Field names are the model's horizontal header texts, matched without regard to case. The drop-down list
// shows the columns added with addListColumn, under their captions; it opens from the button, Alt+Down or F4;
// a click or Enter on a row chooses it, Esc or a click outside closes the list without a change, and every
// closing emits closeUp(). Typing a letter while the list is closed chooses the next row whose list text
// starts with it.
//
// The shown text changes only through a choice (or clear()), whatever happens to the list. The key of the
// choice is offered only while the list holds a row with it: a refresh that drops the chosen row leaves the
// text and an empty keyValue(), and one that brings the row back gives its key again.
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
    QString text() const { return m_text; }
    void clear();

    bool isListShown() const;
    // The drop-down list, for tests and for the window's look.
    QTreeView* listView() const { return m_view; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    void showList();
    void hideList();

signals:
    // The drop-down list has closed, whether or not a row was chosen.
    void closeUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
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
    void chooseByLetter(const QString& letter);
    void arrangeColumns();
    void placeList();
    QSize sizeForText(int characters) const;

    QPointer<QAbstractItemModel> m_source;
    QString m_keyField;
    QString m_listField;
    QList<ListColumn> m_columns;
    QVariant m_key;
    QString m_text;

    QFrame* m_popup;
    QTreeView* m_view;
    QSortFilterProxyModel* m_proxy;
    QMetaObject::Connection m_headerConnection;
};
