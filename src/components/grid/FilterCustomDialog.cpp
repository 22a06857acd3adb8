/*
 * Edits one column's filter as two rows of operator and value and turns them back into a
 * FilterNode. The constructor fills the lookup of display texts first, since both rows are built
 * from it; setFilter then writes an existing filter into the rows, and a change of operator goes
 * through updateRow to fit the value boxes. OK runs accept, where buildFilter has buildCondition
 * read each row and valueOf turn its texts into values. Only a filter that builds without a bad
 * value reaches m_filter and closes the dialog.
 */
#include "components/grid/FilterCustomDialog.h"

#include "components/core/ComponentTexts.h"
#include "components/core/GridValue.h"
#include "components/grid/FilterTexts.h"
#include "components/widgets/MessageBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString customText(const char* builtIn)
{
    return ComponentTexts::get(QStringLiteral("CustomFilter"), QString::fromLatin1(builtIn));
}

// The blank entry of the optional row carries -1 as its data, so a negative number means that no
// operator is chosen. The other entries carry the enum's own number, which is cast straight back.
std::optional<FilterOperator> operatorOf(const QComboBox* combo)
{
    const int value = combo->currentData().toInt();
    if (value < 0)
        return std::nullopt;
    return static_cast<FilterOperator>(value);
}
}

FilterCustomDialog::FilterCustomDialog(const QString& caption, const QString& fieldName, QMetaType type,
    const QList<GridViewModel::DistinctValue>& values, QWidget* parent)
    : QDialog(parent)
    , m_fieldName(fieldName)
    , m_type(type)
{
    setObjectName(QStringLiteral("customFilterDialog"));
    setWindowTitle(customText("Custom Filter"));
    // Two raw values can share one display text: the first one given wins and the text is listed
    // once. The hash serves the lookup in valueOf, the list keeps the order in which the values
    // came.
    for (const GridViewModel::DistinctValue& value : values) {
        if (!m_rawOfText.contains(value.text)) {
            m_rawOfText.insert(value.text, value.raw);
            m_valueTexts << value.text;
        }
    }

    auto* title = new QLabel(customText("Show rows where:"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    auto* column = new QLabel(caption, this);
    column->setObjectName(QStringLiteral("columnLabel"));
    QFont bold = column->font();
    bold.setBold(true);
    column->setFont(bold);

    // Needs m_valueTexts filled, as makeRow copies it into the value boxes. Only the second row is
    // optional.
    m_first = makeRow(1, false);
    m_second = makeRow(2, true);
    // Each box is named by its condition and part: the dialog has two of each kind. The description repeats
    // the name (Qt on Linux reads a combo box's current text as its name) and adds the column they test, as
    // the title lines above them show it.
    for (const Row* row : { &m_first, &m_second }) {
        for (QComboBox* combo : { row->op, row->value, row->secondValue })
            combo->setAccessibleDescription(combo->accessibleName() + QStringLiteral(" — ")
                + customText("Show rows where:") + QLatin1Char(' ') + caption);
    }
    m_and = new QRadioButton(customText("AND"), this);
    m_and->setObjectName(QStringLiteral("andButton"));
    m_or = new QRadioButton(customText("OR"), this);
    m_or->setObjectName(QStringLiteral("orButton"));
    // Radio buttons under one parent exclude each other, so checking one here is enough to start
    // with AND.
    m_and->setChecked(true);

    const QString use = customText("Use");
    auto* singleHint
        = new QLabel(use + QStringLiteral(" _ ") + customText("to represent any single character"), this);
    singleHint->setObjectName(QStringLiteral("singleCharacterHint"));
    auto* seriesHint
        = new QLabel(use + QStringLiteral(" % ") + customText("to represent any series of characters"), this);
    seriesHint->setObjectName(QStringLiteral("seriesHint"));

    auto* ok = new QPushButton(FilterTexts::control("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(FilterTexts::control("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // The slot is virtual, so the click lands in this class's accept(), which may refuse to close.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* conditions = new QGridLayout;
    conditions->addWidget(m_first.op, 0, 0);
    conditions->addWidget(m_first.value, 0, 1);
    conditions->addWidget(m_first.secondValue, 0, 2);
    auto* joiners = new QHBoxLayout;
    joiners->addWidget(m_and);
    joiners->addWidget(m_or);
    joiners->addStretch();
    // The joiners span all three columns; otherwise they would widen the operator column.
    conditions->addLayout(joiners, 1, 0, 1, 3);
    conditions->addWidget(m_second.op, 2, 0);
    conditions->addWidget(m_second.value, 2, 1);
    conditions->addWidget(m_second.secondValue, 2, 2);
    conditions->setColumnStretch(1, 1);
    conditions->setColumnStretch(2, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(column);
    layout->addLayout(conditions);
    layout->addSpacing(6);
    layout->addWidget(singleHint);
    layout->addWidget(seriesHint);
    layout->addLayout(buttons);
    // The height comes from the finished layout, so this has to follow the last addition to it.
    resize(520, sizeHint().height());

    // Tab follows the lines as they are shown: the joiners sit between the two conditions.
    const QList<QWidget*> order = { m_first.op, m_first.value, m_first.secondValue, m_and, m_or, m_second.op,
        m_second.value, m_second.secondValue, ok, cancel };
    // Links each widget to the one before it. Second values that are hidden keep their place in
    // the chain and Tab passes over them until they show.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

FilterCustomDialog::Row FilterCustomDialog::makeRow(int number, bool optional)
{
    Row row;
    row.op = new QComboBox(this);
    row.op->setObjectName(QStringLiteral("operator%1").arg(number));
    // The first entry added to a combo box becomes its current one: an optional row therefore
    // starts on the blank entry, as no condition, and the other row on the first operator.
    if (optional)
        row.op->addItem(QString(), -1);
    for (const FilterOperator op : FilterOperators::all())
        row.op->addItem(FilterOperators::text(op), static_cast<int>(op));
    row.value = new QComboBox(this);
    row.value->setObjectName(QStringLiteral("value%1").arg(number));
    row.secondValue = new QComboBox(this);
    row.secondValue->setObjectName(QStringLiteral("secondValue%1").arg(number));
    row.op->setAccessibleName(customText("Operator of condition %1").arg(number));
    row.value->setAccessibleName(customText("Value of condition %1").arg(number));
    row.secondValue->setAccessibleName(customText("Second value of condition %1").arg(number));
    for (QComboBox* combo : { row.value, row.secondValue }) {
        // Has to come before the lineEdit() calls below: a combo box that is not editable has no
        // line edit.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(m_valueTexts);
        // Adding the items made the first one current; without this reset the row would open with
        // a value nobody chose.
        combo->setCurrentIndex(-1);
        combo->setEditText(QString());
        combo->lineEdit()->setPlaceholderText(FilterTexts::control("<empty>"));
        combo->lineEdit()->setAccessibleName(combo->accessibleName());
    }
    // The row is captured by value because it is a local here; its copy holds the same pointers.
    // Connected after the operators are added, so filling the box does not call updateRow, which
    // is then run once by hand.
    connect(row.op, &QComboBox::currentIndexChanged, this, [this, row] { updateRow(row); });
    updateRow(row);
    return row;
}

// The count is 0 for an operator without a value, 2 for a pair and -1 for a list separated by ';'.
// A list is typed in the first box, so -1 leaves that box enabled and the second hidden.
void FilterCustomDialog::updateRow(const Row& row)
{
    const std::optional<FilterOperator> op = operatorOf(row.op);
    const int count = op ? FilterOperators::valueCount(*op) : 0;
    row.value->setEnabled(op && count != 0);
    row.secondValue->setVisible(count == 2);
}

void FilterCustomDialog::showCondition(const Row& row, const FilterNode& condition)
{
    // Changing the index fires updateRow through the connection made in makeRow, so the boxes
    // already fit the operator when their texts are set.
    row.op->setCurrentIndex(row.op->findData(static_cast<int>(condition.op())));
    const auto [firstText, secondText] = condition.editTexts();
    row.value->setEditText(firstText);
    row.secondValue->setEditText(secondText);
}

// Takes a single condition, a group of one condition, or two conditions under AND or OR. Any other
// shape changes nothing here, and a row that is not written keeps what it shows.
void FilterCustomDialog::setFilter(const FilterNode& filter)
{
    if (!filter.isGroup()) {
        showCondition(m_first, filter);
        return;
    }
    const std::vector<FilterNode>& children = filter.children();
    const bool twoConditions = children.size() == 2 && !children[0].isGroup() && !children[1].isGroup();
    if (twoConditions
        && (filter.groupOperator() == FilterGroupOperator::And
            || filter.groupOperator() == FilterGroupOperator::Or)) {
        showCondition(m_first, children[0]);
        showCondition(m_second, children[1]);
        (filter.groupOperator() == FilterGroupOperator::Or ? m_or : m_and)->setChecked(true);
    } else if (children.size() == 1 && !children[0].isGroup()) {
        showCondition(m_first, children[0]);
    }
}

std::optional<QVariant> FilterCustomDialog::valueOf(const QString& text) const
{
    // A value picked from the list is the very value of those rows; a typed one is read as the column's type.
    const auto found = m_rawOfText.constFind(text);
    // The list goes first because a display text may be rounded or formatted, and reading it back
    // could give another value than the one in the rows.
    if (found != m_rawOfText.constEnd())
        return *found;
    return GridValue::fromEditText(text, m_type);
}

// Has three outcomes: nothing when a value is invalid, a node with *empty true when the row sets
// no condition, and a condition with *empty false. Callers must look at *empty before they use the
// node.
std::optional<FilterNode> FilterCustomDialog::buildCondition(
    const Row& row, bool* empty, QString* badText) const
{
    *empty = true;
    const std::optional<FilterOperator> op = operatorOf(row.op);
    if (!op)
        return FilterNode();
    const int count = FilterOperators::valueCount(*op);
    // Decided before the value box is read, since a disabled box may still hold text from an
    // earlier operator.
    if (count == 0) {
        *empty = false;
        return FilterNode::condition(m_fieldName, *op);
    }
    const QString text = row.value->currentText();
    // Only the first box decides whether the row is empty, and blanks count as text.
    if (text.isEmpty())
        return FilterNode();
    *empty = false;
    // These operators work on the text itself, so it is kept as typed and not read as the column's
    // type.
    if (FilterOperators::takesText(*op))
        return FilterNode::condition(m_fieldName, *op, { text }, { text });

    QStringList texts;
    if (count == 2)
        texts << text << row.secondValue->currentText();
    else if (count == -1)
        texts = text.split(QLatin1Char(';'));
    else
        texts << text;
    QVariantList values;
    // Parts of a list are trimmed before they are read: "1; 2;3" splits into "1", " 2" and "3" and
    // is read as 1, 2 and 3. Other texts are looked up as they stand, so a listed text with a
    // leading blank is still found. The first part that fails ends the loop and is the one
    // reported.
    for (const QString& part : texts) {
        const QString valueText = count == -1 ? part.trimmed() : part;
        const std::optional<QVariant> value = valueOf(valueText);
        if (!value) {
            if (badText)
                *badText = valueText;
            return std::nullopt;
        }
        values << *value;
    }
    // The texts stored for display are trimmed for every operator, after the values have been read
    // from the untrimmed ones.
    for (QString& part : texts)
        part = part.trimmed();
    return FilterNode::condition(m_fieldName, *op, values, texts);
}

std::optional<FilterNode> FilterCustomDialog::buildFilter(QString* badText) const
{
    bool firstEmpty = true;
    bool secondEmpty = true;
    const std::optional<FilterNode> first = buildCondition(m_first, &firstEmpty, badText);
    if (!first)
        return std::nullopt;
    // Reached only when the first row is valid, so badText names the first bad value in reading
    // order.
    const std::optional<FilterNode> second = buildCondition(m_second, &secondEmpty, badText);
    if (!second)
        return std::nullopt;
    // A group is made only for two set conditions; a single one is returned bare, whichever joiner
    // is checked.
    if (firstEmpty)
        return secondEmpty ? FilterNode() : *second;
    if (secondEmpty)
        return *first;
    return FilterNode::group(
        m_or->isChecked() ? FilterGroupOperator::Or : FilterGroupOperator::And, { *first, *second });
}

void FilterCustomDialog::accept()
{
    const std::optional<FilterNode> built = buildFilter();
    if (!built) {
        MessageBox::warning(FilterTexts::control("Invalid value"), this);
        return;
    }
    // Stored before the base class closes the dialog, so filter() is ready when the caller gets
    // control back. After a refusal or Cancel it keeps its former value.
    m_filter = *built;
    QDialog::accept();
}
