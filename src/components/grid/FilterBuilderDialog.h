#pragma once

#include "components/core/FilterNode.h"

#include <QDialog>
#include <QMetaType>

#include <optional>

class QTreeWidget;
class QTreeWidgetItem;

// The filter builder ("Filter builder"): the whole filter as a tree of groups and conditions under the root
// group "<root>", each group with its operator (AND, OR, NOT AND, NOT OR) and each condition with its field,
// operator and value(s) typed as text. Buttons add a condition or a group (to the selected group, or to the
// group of the selected condition), remove the selected row, clear all, open and save .flt files (through
// FileDialog), apply (the filter goes to the grid, the dialog stays), OK and Cancel. A value that does not
// read as its field's type gives "Invalid value" and nothing is applied or saved; a file that is not a filter
// of ours gives an error box and leaves the tree as it was.
//
// By keyboard, on the tree: Insert adds a condition, Ctrl+Insert a group, Delete removes the current row, F2
// or Space go into the row's boxes (Tab between them, Esc back to the tree); every box is also in the tab
// order, in the tree's order. Each row reads to a screen reader as its whole condition or group.
class FilterBuilderDialog : public QDialog
{
    Q_OBJECT

public:
    struct Field
    {
        QString name;
        QString caption;
        QMetaType type;
    };

    explicit FilterBuilderDialog(const QList<Field>& fields, QWidget* parent = nullptr);

    void setFilter(const FilterNode& filter);
    // The filter the tree shows, or nothing (with the bad text) when a value does not read as its type.
    // Conditions whose value is left empty are left out.
    std::optional<FilterNode> buildFilter(QString* badText = nullptr) const;

    QTreeWidget* tree() const { return m_tree; }
    QTreeWidgetItem* rootItem() const;

    void addCondition();
    void addGroup();
    void removeSelectedRow();
    void clearAll();
    void openFilter();
    void saveFilterAs();
    // Builds the filter and reports it through applied(); false (after the message) when a value is invalid.
    bool apply();

    void accept() override;

    // The keys of the tree, as its accessible description gives them.
    static QString keyboardHelp();
    // The row as a screen reader reads it: "E Aplica-se às seguintes condições", "Nome = banana".
    QString rowText(QTreeWidgetItem* item) const;

    // The message for a .flt file that cannot be taken, with what is wrong in it.
    static QString damagedFileMessage(const QString& detail);

signals:
    void applied(const FilterNode& filter);

private:
    enum ItemKind { GroupItem = 1, ConditionItem, HintItem };

    QTreeWidgetItem* addGroupItem(QTreeWidgetItem* parent, FilterGroupOperator op);
    QTreeWidgetItem* addConditionItem(QTreeWidgetItem* parent, const FilterNode& condition);
    void populate(QTreeWidgetItem* groupItem, const FilterNode& group);
    void updateHint(QTreeWidgetItem* groupItem);
    QTreeWidgetItem* targetGroup() const;
    std::optional<FilterNode> buildNode(QTreeWidgetItem* item, QString* badText, QWidget** badEdit) const;
    void showInvalid(QWidget* edit);
    int fieldIndex(const QString& name) const;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool treeKey(QKeyEvent* event);
    void enterRow(QTreeWidgetItem* item);
    // Names the row's boxes and tells the tree what the row says; called whenever one of its boxes changes.
    void describeRow(QTreeWidgetItem* item);
    // Tree, then each row's boxes in tree order, then the buttons.
    void updateTabOrder();
    void watchRow(QTreeWidgetItem* item, QWidget* row);

    QList<Field> m_fields;
    QTreeWidget* m_tree;
};
