/*
 * Lets the user edit a filter as a tree of rows, groups holding conditions or further groups, and
 * hands the result out through applied(). setFilter() turns a FilterNode into items with editor
 * widgets, and buildNode() walks the items back into a FilterNode. The tree itself is the only
 * state being edited, so apply, OK and save each rebuild the filter from the widgets. Code that
 * adds or removes rows must also keep the hint lines, the row descriptions and the tab order in
 * step, through updateHint(), describeRow() and updateTabOrder().
 */
#include "components/grid/FilterBuilderDialog.h"

#include "components/core/ComponentTexts.h"
#include "components/core/Failure.h"
#include "components/core/FilterFile.h"
#include "components/core/GridValue.h"
#include "components/grid/FilterTexts.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/MessageBox.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {
QString builderText(const char* builtIn)
{
    // Looked up on each call, so a replacement text installed later is used the next time a caller
    // asks. The built-in text must be plain Latin-1.
    return ComponentTexts::get(QStringLiteral("FilterBuilder"), QString::fromLatin1(builtIn));
}

// Finds an editor of a row by its object name, so the names set in addGroupItem() and
// addConditionItem() must match those asked for here. Gives null for a null row, or when no child
// has both that name and that type.
template <typename T> T* child(QWidget* row, const char* name)
{
    return row ? row->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}
}

// The detail is appended as it comes; only the sentence before it goes through the text lookup.
QString FilterBuilderDialog::damagedFileMessage(const QString& detail)
{
    return ComponentTexts::get(QStringLiteral("FilterFile"),
               QStringLiteral("The filter file is damaged or is not a filter of this version: "))
        + detail;
}

FilterBuilderDialog::FilterBuilderDialog(const QList<Field>& fields, QWidget* parent)
    : QDialog(parent)
    , m_fields(fields)
    , m_tree(new QTreeWidget(this))
{
    setObjectName(QStringLiteral("filterBuilderDialog"));
    setWindowTitle(builderText("Filter builder"));
    m_tree->setObjectName(QStringLiteral("filterTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setRootIsDecorated(true);
    m_tree->header()->setStretchLastSection(true);
    m_tree->setAccessibleName(FilterTexts::control("Filter"));
    m_tree->setAccessibleDescription(keyboardHelp());
    // Lets eventFilter() see the tree's keys before the tree does, which is how Insert, Delete, F2
    // and Space become row commands.
    m_tree->installEventFilter(this);

    const auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press whichever has the focus. Turned off here, Enter stays with OK, the default button.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* addConditionButton = button(FilterTexts::control("Add &Condition"), "addConditionButton");
    QPushButton* addGroupButton = button(FilterTexts::control("Add &Group"), "addGroupButton");
    QPushButton* removeButton = button(FilterTexts::control("&Remove Row"), "removeRowButton");
    QPushButton* clearButton = button(FilterTexts::control("Clear &All"), "clearAllButton");
    QPushButton* openButton = button(builderText("&Open..."), "openButton");
    openButton->setToolTip(builderText("Open an existing filter"));
    QPushButton* saveButton = button(builderText("&Save As..."), "saveAsButton");
    saveButton->setToolTip(builderText("Save the active filter to file"));
    QPushButton* applyButton = button(builderText("&Apply"), "applyButton");
    QPushButton* okButton = button(FilterTexts::control("OK"), "okButton");
    okButton->setDefault(true);
    QPushButton* cancelButton = button(FilterTexts::control("Cancel"), "cancelButton");

    connect(addConditionButton, &QPushButton::clicked, this, &FilterBuilderDialog::addCondition);
    connect(addGroupButton, &QPushButton::clicked, this, &FilterBuilderDialog::addGroup);
    connect(removeButton, &QPushButton::clicked, this, &FilterBuilderDialog::removeSelectedRow);
    connect(clearButton, &QPushButton::clicked, this, &FilterBuilderDialog::clearAll);
    connect(openButton, &QPushButton::clicked, this, &FilterBuilderDialog::openFilter);
    connect(saveButton, &QPushButton::clicked, this, &FilterBuilderDialog::saveFilterAs);
    connect(applyButton, &QPushButton::clicked, this, &FilterBuilderDialog::apply);
    connect(okButton, &QPushButton::clicked, this, &FilterBuilderDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &FilterBuilderDialog::reject);

    // Tab follows the buttons as they are shown.
    const QList<QWidget*> order = { addConditionButton, addGroupButton, removeButton, clearButton, openButton,
        saveButton, okButton, cancelButton, applyButton };
    // Links neighbouring buttons pairwise. updateTabOrder() later hangs the tree and its row
    // editors in front of the first of them.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    auto* editButtons = new QHBoxLayout;
    editButtons->addWidget(addConditionButton);
    editButtons->addWidget(addGroupButton);
    editButtons->addWidget(removeButton);
    editButtons->addWidget(clearButton);
    editButtons->addStretch();
    auto* dialogButtons = new QHBoxLayout;
    dialogButtons->addWidget(openButton);
    dialogButtons->addWidget(saveButton);
    dialogButtons->addStretch();
    dialogButtons->addWidget(okButton);
    dialogButtons->addWidget(cancelButton);
    dialogButtons->addWidget(applyButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(editButtons);
    layout->addLayout(dialogButtons);
    resize(680, 400);

    // Gives the tree its root row at once. rootItem() and the methods that use its result rely on
    // there being one from here on.
    setFilter(FilterNode());
}

QTreeWidgetItem* FilterBuilderDialog::rootItem() const
{
    // setFilter() creates exactly one top-level item, and removeSelectedRow() and clearAll() leave
    // it in place, so index 0 is the root.
    return m_tree->topLevelItem(0);
}

// Compares names without regard to case and returns the first match, or -1 for an unknown name.
// Callers decide what -1 means: openFilter() refuses the file, while addConditionItem() falls back
// to the first field.
int FilterBuilderDialog::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Builds a group row and returns its item; a null parent makes it the top-level root, which gets
// an extra label. The caller still has to call updateTabOrder() once it has finished adding rows.
QTreeWidgetItem* FilterBuilderDialog::addGroupItem(QTreeWidgetItem* parent, FilterGroupOperator op)
{
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    // The item kind under Qt::UserRole is what the other methods go by to tell groups, conditions
    // and hints apart.
    item->setData(0, Qt::UserRole, GroupItem);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 1, 2, 1);
    if (!parent) {
        auto* root = new QLabel(FilterTexts::control("<root>"), row);
        root->setObjectName(QStringLiteral("rootLabel"));
        layout->addWidget(root);
    }
    auto* combo = new QComboBox(row);
    combo->setObjectName(QStringLiteral("groupOperator"));
    for (const FilterGroupOperator groupOp : FilterOperators::allGroups())
        combo->addItem(FilterOperators::text(groupOp), static_cast<int>(groupOp));
    // Chosen before the signal is connected, so describeRow() is not called for a row that the
    // tree doesn't hold yet.
    combo->setCurrentIndex(combo->findData(static_cast<int>(op)));
    combo->setAccessibleName(FilterTexts::control("Group operator"));
    layout->addWidget(combo);
    layout->addWidget(new QLabel(FilterTexts::control("applies to the following conditions"), row));
    layout->addStretch();
    // The tree takes ownership of the row widget. This has to come before watchRow(), because
    // describeRow() gets the widget back through itemWidget().
    m_tree->setItemWidget(item, 0, row);
    // With the row widget as context, the connection ends when the widget is destroyed, so it
    // can't outlast the row it describes.
    connect(combo, &QComboBox::currentIndexChanged, row, [this, item] { describeRow(item); });
    watchRow(item, row);
    // The new group has no children yet, so it gets a hint line; further down, the parent loses
    // its own because it now has a child.
    updateHint(item);
    item->setExpanded(true);
    if (parent) {
        updateHint(parent);
        parent->setExpanded(true);
    }
    return item;
}

// Builds a condition row below a group; unlike in addGroupItem(), the parent must not be null. The
// editors are created in the order field, operator, value, second value, and updateTabOrder() and
// enterRow() follow that order.
QTreeWidgetItem* FilterBuilderDialog::addConditionItem(QTreeWidgetItem* parent, const FilterNode& condition)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setData(0, Qt::UserRole, ConditionItem);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(2, 1, 2, 1);
    auto* field = new QComboBox(row);
    field->setObjectName(QStringLiteral("field"));
    for (const Field& f : m_fields)
        field->addItem(f.caption, f.name);
    // The combo is filled in the order of m_fields, so a field index is also a combo index. An
    // unknown name gives -1, which becomes 0: the first field is shown.
    field->setCurrentIndex(std::max(0, fieldIndex(condition.fieldName())));
    auto* op = new QComboBox(row);
    op->setObjectName(QStringLiteral("operator"));
    for (const FilterOperator each : FilterOperators::all())
        op->addItem(FilterOperators::text(each), static_cast<int>(each));
    op->setCurrentIndex(op->findData(static_cast<int>(condition.op())));
    auto* value = new QLineEdit(row);
    value->setObjectName(QStringLiteral("value"));
    auto* second = new QLineEdit(row);
    second->setObjectName(QStringLiteral("secondValue"));
    for (QLineEdit* edit : { value, second })
        edit->setPlaceholderText(FilterTexts::control("<empty>"));

    const auto [firstText, secondText] = condition.editTexts();
    value->setText(firstText);
    second->setText(secondText);
    // Fits the value boxes to the operator: a count of 0 hides both, 2 shows both, and anything
    // else, including -1 for a list, shows just the first. Hiding a box keeps its text, so it is
    // back when the operator is switched again.
    const auto shape = [op, value, second] {
        const int count = FilterOperators::valueCount(static_cast<FilterOperator>(op->currentData().toInt()));
        value->setVisible(count != 0);
        second->setVisible(count == 2);
    };
    connect(op, &QComboBox::currentIndexChanged, row, shape);
    shape();
    field->setAccessibleName(FilterTexts::control("Field"));
    op->setAccessibleName(FilterTexts::control("Operator"));
    value->setAccessibleName(FilterTexts::control("Value"));
    second->setAccessibleName(FilterTexts::control("Second value"));
    layout->addWidget(field);
    layout->addWidget(op);
    layout->addWidget(value, 1);
    layout->addWidget(second, 1);
    m_tree->setItemWidget(item, 0, row);
    const auto describe = [this, item] { describeRow(item); };
    connect(field, &QComboBox::currentIndexChanged, row, describe);
    // Connected after the shape lambda on purpose: slots run in the order of connection, so the
    // boxes are already shown or hidden when rowText() asks which of them count.
    connect(op, &QComboBox::currentIndexChanged, row, describe);
    connect(value, &QLineEdit::textChanged, row, describe);
    connect(second, &QLineEdit::textChanged, row, describe);
    watchRow(item, row);
    updateHint(parent);
    parent->setExpanded(true);
    return item;
}

// Keeps the rule that a group has a hint line exactly when it has no other child. Call it after
// adding to or removing from a group; calling it again changes nothing.
void FilterBuilderDialog::updateHint(QTreeWidgetItem* groupItem)
{
    QTreeWidgetItem* hint = nullptr;
    int nodes = 0;
    for (int i = 0; i < groupItem->childCount(); ++i) {
        if (groupItem->child(i)->data(0, Qt::UserRole).toInt() == HintItem)
            hint = groupItem->child(i);
        else
            ++nodes;
    }
    if (nodes > 0) {
        // The hint may be null here, when the group already had real children; deleting null does
        // nothing.
        delete hint;
    } else if (!hint) {
        hint = new QTreeWidgetItem(groupItem);
        hint->setData(0, Qt::UserRole, HintItem);
        hint->setText(0, FilterTexts::control("press the button to add a new condition"));
        // Enabled but not selectable: the line is information, not a row to act on.
        hint->setFlags(Qt::ItemIsEnabled);
        hint->setForeground(0, palette().color(QPalette::PlaceholderText));
    }
}

// Adds the children of a filter group below an item that already stands for the group itself,
// going down into subgroups. The operator of the outermost group is therefore the caller's
// business.
void FilterBuilderDialog::populate(QTreeWidgetItem* groupItem, const FilterNode& group)
{
    for (const FilterNode& node : group.children()) {
        if (node.isGroup())
            populate(addGroupItem(groupItem, node.groupOperator()), node);
        else
            addConditionItem(groupItem, node);
    }
}

// Replaces the whole tree, so item pointers held from before are invalid afterwards. It emits
// nothing; the new filter takes effect only through apply().
void FilterBuilderDialog::setFilter(const FilterNode& filter)
{
    m_tree->clear();
    // The root row must be a group, so a lone condition is wrapped: a single "equals" condition
    // becomes an AND root with that one child.
    const FilterNode root
        = filter.isGroup() ? filter : FilterNode::group(FilterGroupOperator::And, { filter });
    QTreeWidgetItem* rootItem = addGroupItem(nullptr, root.groupOperator());
    populate(rootItem, root);
    m_tree->expandAll();
    m_tree->setCurrentItem(rootItem);
    updateTabOrder();
}

// Where a new row goes: the current group itself, or the group around the current condition or
// hint line. Without a current item it is the root.
QTreeWidgetItem* FilterBuilderDialog::targetGroup() const
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return rootItem();
    if (item->data(0, Qt::UserRole).toInt() != GroupItem)
        item = item->parent();
    return item ? item : rootItem();
}

void FilterBuilderDialog::addCondition()
{
    // A new condition starts on the first field, so without fields there is nothing to build it
    // from.
    if (m_fields.isEmpty())
        return;
    QTreeWidgetItem* item = addConditionItem(
        targetGroup(), FilterNode::condition(m_fields.first().name, FilterOperator::Equal));
    m_tree->setCurrentItem(item);
    updateTabOrder();
}

void FilterBuilderDialog::addGroup()
{
    QTreeWidgetItem* item = addGroupItem(targetGroup(), FilterGroupOperator::And);
    // The new group becomes current, so the next condition or group added lands inside it.
    m_tree->setCurrentItem(item);
    updateTabOrder();
}

void FilterBuilderDialog::removeSelectedRow()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // The root has to stay, and a hint line goes away only when its group gets a child.
    if (!item || item == rootItem() || item->data(0, Qt::UserRole).toInt() == HintItem)
        return;
    // Fetched before the delete, since the item can't be asked afterwards. Deleting a group item
    // deletes everything below it too.
    QTreeWidgetItem* parent = item->parent();
    delete item;
    updateHint(parent);
    m_tree->setCurrentItem(parent);
    updateTabOrder();
}

void FilterBuilderDialog::clearAll()
{
    QTreeWidgetItem* root = rootItem();
    // takeChildren() detaches the items and passes their ownership to the caller, hence the
    // delete. The root row stays with the operator chosen in it.
    qDeleteAll(root->takeChildren());
    updateHint(root);
    m_tree->setCurrentItem(root);
    updateTabOrder();
}

// ---- keyboard and screen readers

QString FilterBuilderDialog::keyboardHelp()
{
    return FilterTexts::control(
        "Insert: add a condition, Ctrl+Insert: add a group, Delete: remove the row, F2: edit the row, Esc: "
        "back to the tree");
}

// Puts a row into words from what its editors show now, for example "<root> AND applies to the
// following conditions" with the built-in texts. A hint line has no row widget and gives its item
// text; a null item gives an empty string.
QString FilterBuilderDialog::rowText(QTreeWidgetItem* item) const
{
    QWidget* row = item ? m_tree->itemWidget(item, 0) : nullptr;
    if (!row)
        return item ? item->text(0) : QString();
    QStringList parts;
    if (item->data(0, Qt::UserRole).toInt() == GroupItem) {
        if (const auto* root = child<QLabel>(row, "rootLabel"))
            parts << root->text();
        parts << child<QComboBox>(row, "groupOperator")->currentText()
              << FilterTexts::control("applies to the following conditions");
    } else {
        parts << child<QComboBox>(row, "field")->currentText()
              << child<QComboBox>(row, "operator")->currentText();
        for (const char* name : { "value", "secondValue" }) {
            const QLineEdit* edit = child<QLineEdit>(row, name);
            // isHidden() tells whether the box itself was hidden, which holds even while the
            // dialog isn't on screen; isVisible() would be false for every box then. An empty box
            // is read by its placeholder.
            if (!edit->isHidden())
                parts << (edit->text().isEmpty() ? edit->placeholderText() : edit->text());
        }
    }
    // Drops empty parts, such as the text of a combo without a selection, so that no double spaces
    // appear.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}

// Stores the row's text on the item and on its focusable boxes, so a screen reader gives the whole
// condition whether the focus is in the tree or in a box. Runs again on each change to an editor.
void FilterBuilderDialog::describeRow(QTreeWidgetItem* item)
{
    const QString text = rowText(item);
    item->setData(0, Qt::AccessibleTextRole, text);
    if (QWidget* row = m_tree->itemWidget(item, 0)) {
        for (QWidget* box : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Labels take no focus, so this leaves them out.
            if (box->focusPolicy() != Qt::NoFocus)
                box->setAccessibleDescription(box->accessibleName() + QStringLiteral(" — ") + text);
        }
    }
}

// Routes the keys of the row's focusable boxes through eventFilter(), then writes the first
// description. The row must already be set as the item's widget.
void FilterBuilderDialog::watchRow(QTreeWidgetItem* item, QWidget* row)
{
    for (QWidget* box : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (box->focusPolicy() != Qt::NoFocus)
            box->installEventFilter(this);
    }
    describeRow(item);
}

// Chains the tree, then the boxes of each row from top to bottom, then the first button. Editors
// made later would otherwise not be reached in the order shown, so run this after every change to
// the set of rows.
void FilterBuilderDialog::updateTabOrder()
{
    QWidget* previous = m_tree;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        QWidget* row = m_tree->itemWidget(*it, 0);
        if (!row)
            continue;
        for (QWidget* box : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (box->focusPolicy() == Qt::NoFocus)
                continue;
            QWidget::setTabOrder(previous, box);
            previous = box;
        }
    }
    if (auto* first = findChild<QPushButton*>(QStringLiteral("addConditionButton")))
        QWidget::setTabOrder(previous, first);
}

// Moves the focus to the first usable box of the row: the operator of a group, the field of a
// condition. A hint line or a null item does nothing.
void FilterBuilderDialog::enterRow(QTreeWidgetItem* item)
{
    QWidget* row = item ? m_tree->itemWidget(item, 0) : nullptr;
    if (!row)
        return;
    for (QWidget* box : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (box->focusPolicy() != Qt::NoFocus && !box->isHidden()) {
            box->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// Returns true when the key was used up; on false the tree handles it as usual. A key with other
// modifiers than those expected counts as not used.
bool FilterBuilderDialog::treeKey(QKeyEvent* event)
{
    // Keys on the numeric pad carry this modifier; without masking it, Insert and Delete there
    // would fail the comparisons below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (modifiers == Qt::NoModifier)
            addCondition();
        else if (modifiers == Qt::ControlModifier)
            addGroup();
        else
            return false;
        return true;
    case Qt::Key_Delete:
        if (modifiers != Qt::NoModifier)
            return false;
        removeSelectedRow();
        return true;
    case Qt::Key_F2:
    case Qt::Key_Space:
        if (modifiers != Qt::NoModifier)
            return false;
        enterRow(m_tree->currentItem());
        return true;
    default:
        return false;
    }
}

bool FilterBuilderDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_tree)
        return treeKey(key);
    // A box of a row: Esc goes back to the tree, on that row, instead of closing the dialog.
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        // A box doesn't know its item, so the rows are searched for the one that contains it. The
        // cast holds because the filter is installed only on the tree and on row boxes.
        QTreeWidgetItemIterator it(m_tree);
        for (; *it; ++it) {
            if (QWidget* row = m_tree->itemWidget(*it, 0);
                row && row->isAncestorOf(static_cast<QWidget*>(watched))) {
                m_tree->setCurrentItem(*it);
                break;
            }
        }
        m_tree->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Turns an item and what lies below it into a filter. No value means that a text couldn't be
// converted, and the first such text stops the whole walk; an empty node means only that the row
// adds nothing. Either out-parameter may be null. Hint lines must not be passed in, as they have
// no editors.
std::optional<FilterNode> FilterBuilderDialog::buildNode(
    QTreeWidgetItem* item, QString* badText, QWidget** badEdit) const
{
    QWidget* row = m_tree->itemWidget(item, 0);
    if (item->data(0, Qt::UserRole).toInt() == GroupItem) {
        const auto* combo = child<QComboBox>(row, "groupOperator");
        FilterNode group = FilterNode::group(static_cast<FilterGroupOperator>(combo->currentData().toInt()));
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* childItem = item->child(i);
            if (childItem->data(0, Qt::UserRole).toInt() == HintItem)
                continue;
            const std::optional<FilterNode> node = buildNode(childItem, badText, badEdit);
            if (!node)
                return std::nullopt;
            // A condition whose value was left blank comes back empty and is dropped here instead
            // of failing the build.
            if (!node->isEmpty())
                group.append(*node);
        }
        return group;
    }

    const QString fieldName = child<QComboBox>(row, "field")->currentData().toString();
    const auto op = static_cast<FilterOperator>(child<QComboBox>(row, "operator")->currentData().toInt());
    QLineEdit* value = child<QLineEdit>(row, "value");
    QLineEdit* second = child<QLineEdit>(row, "secondValue");
    const int count = FilterOperators::valueCount(op);
    // Decided before any text is looked at: the hidden boxes may still hold text typed for an
    // earlier operator.
    if (count == 0)
        return FilterNode::condition(fieldName, op);
    if (value->text().isEmpty())
        return FilterNode(); // an empty group: no condition
    // Operators that work on text take the input as typed, neither trimmed nor converted to the
    // field's type.
    if (FilterOperators::takesText(op))
        return FilterNode::condition(fieldName, op, { value->text() }, { value->text() });

    const int index = fieldIndex(fieldName);
    // A name that isn't among the fields has its values read as strings.
    const QMetaType type = index >= 0 ? m_fields[index].type : QMetaType(QMetaType::QString);
    QList<QPair<QString, QLineEdit*>> texts;
    // -1 stands for a list of any length in the first box, split at semicolons: "1; 2;3" gives
    // "1", "2" and "3". Each part is paired with its box, so that a bad one can be traced back to
    // where it was typed.
    if (count == -1) {
        for (const QString& part : value->text().split(QLatin1Char(';')))
            texts << qMakePair(part.trimmed(), value);
    } else {
        texts << qMakePair(value->text(), value);
        if (count == 2)
            texts << qMakePair(second->text(), second);
    }
    QVariantList values;
    QStringList valueTexts;
    for (const auto& [text, edit] : texts) {
        const std::optional<QVariant> converted = GridValue::fromEditText(text, type);
        if (!converted) {
            if (badText)
                *badText = text;
            if (badEdit)
                *badEdit = edit;
            return std::nullopt;
        }
        values << *converted;
        // Values and texts grow together, so the same position in both lists belongs to the same
        // entry.
        valueTexts << text.trimmed();
    }
    return FilterNode::condition(fieldName, op, values, valueTexts);
}

// Builds the filter without showing a message or moving the focus; the caller gets the offending
// text through badText.
std::optional<FilterNode> FilterBuilderDialog::buildFilter(QString* badText) const
{
    return buildNode(rootItem(), badText, nullptr);
}

void FilterBuilderDialog::showInvalid(QWidget* edit)
{
    MessageBox::warning(FilterTexts::control("Invalid value"), this);
    // Takes the user to the box with the bad text; with null the focus stays where it is.
    if (edit)
        edit->setFocus();
}

// Emits the filter only if every value converts. Otherwise it reports the bad one and returns
// false, which accept() uses to keep the dialog open.
bool FilterBuilderDialog::apply()
{
    QString badText;
    QWidget* badEdit = nullptr;
    const std::optional<FilterNode> filter = buildNode(rootItem(), &badText, &badEdit);
    if (!filter) {
        showInvalid(badEdit);
        return false;
    }
    emit applied(*filter);
    return true;
}

void FilterBuilderDialog::accept()
{
    if (apply())
        QDialog::accept();
}

// Loads a file into the tree in stages: read, parse, check the fields. The tree is replaced only
// after all three succeed, so a failure leaves the user's edits as they were.
void FilterBuilderDialog::openFilter()
{
    FileDialog::SaveRequest request;
    request.title = builderText("Open an existing filter");
    request.filter = builderText("Filters (*.flt)|*.flt");
    request.defaultSuffix = FilterTexts::control("flt");
    const QString path = FileDialog::getOpenFileName(this, request);
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = FilterFile::readBytes(path);
    } catch (const Failure& failure) {
        MessageBox::error(
            ComponentTexts::get(QStringLiteral("FilterFile"), QStringLiteral("Cannot read the filter file: "))
                + failure.message(),
            this);
        return;
    }
    FilterNode filter;
    try {
        filter = FilterFile::fromBytes(bytes);
    } catch (const Failure& failure) {
        MessageBox::error(damagedFileMessage(failure.message()), this);
        return;
    }
    // Checked here because addConditionItem() would show an unknown field as the first one,
    // quietly turning the condition into a different one.
    for (const QString& field : filter.fieldNames()) {
        if (fieldIndex(field) < 0) {
            MessageBox::error(damagedFileMessage(FilterTexts::control("Can't build filter from source")
                                  + QStringLiteral(" (\"%1\")").arg(field)),
                this);
            return;
        }
    }
    setFilter(filter);
}

// Saves what the tree shows now, whether or not it has been applied. The filter is built before
// the file dialog opens, so a bad value is reported before the user picks a name.
void FilterBuilderDialog::saveFilterAs()
{
    QWidget* badEdit = nullptr;
    const std::optional<FilterNode> filter = buildNode(rootItem(), nullptr, &badEdit);
    if (!filter) {
        showInvalid(badEdit);
        return;
    }
    FileDialog::SaveRequest request;
    request.title = builderText("Save the active filter to file");
    request.filter = builderText("Filters (*.flt)|*.flt");
    request.defaultSuffix = FilterTexts::control("flt");
    request.fileName = FilterTexts::control("untitled.flt");
    const QString path = FileDialog::getSaveFileName(this, request);
    if (path.isEmpty())
        return;
    try {
        FilterFile::save(path, *filter);
    } catch (const Failure& failure) {
        MessageBox::error(failure.message(), this);
    }
}
