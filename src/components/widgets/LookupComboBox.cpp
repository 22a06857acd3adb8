#include "components/widgets/LookupComboBox.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStylePainter>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int VisibleRows = 10;

// "Ótica", "OTICA" and "otica" are one name to someone typing it: letters compare without case and without
// the accents that decomposition splits off as combining marks (the cedilla of "ç" among them).
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString letters;
    letters.reserve(decomposed.size());
    for (const QChar character : decomposed) {
        switch (character.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            break;
        default:
            letters.append(character);
        }
    }
    return letters.toCaseFolded();
}

bool isSearchText(const QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString typed = event->text();
    return !typed.isEmpty() && std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.isPrint(); });
}

// The drop-down list searches the list texts as the closed box does, not the display text of its first
// column.
class ListView : public QTreeView
{
public:
    ListView(std::function<void(const QString&)> search, QWidget* parent)
        : QTreeView(parent)
        , m_search(std::move(search))
    {
    }

    void keyboardSearch(const QString& search) override { m_search(search); }

private:
    std::function<void(const QString&)> m_search;
};

// Shows only the list columns of the source, under their captions. The proxy keeps the source's column order;
// the view's header puts them in the order they were added.
class ListColumnsModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Source columns in ascending order, with the caption of each.
    void setColumns(const QList<int>& sourceColumns, const QStringList& captions)
    {
        m_sourceColumns = sourceColumns;
        m_captions = captions;
        invalidate();
    }

    int proxyColumnOf(int sourceColumn) const { return int(m_sourceColumns.indexOf(sourceColumn)); }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
            && section < m_captions.size())
            return m_captions.at(section);
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex&) const override
    {
        return m_sourceColumns.contains(sourceColumn);
    }

private:
    QList<int> m_sourceColumns;
    QStringList m_captions;
};

}

namespace {

// A screen reader reads the company shown in the box as the box's value, as it does for a combo box.
class AccessibleLookupComboBox : public QAccessibleWidget
{
public:
    explicit AccessibleLookupComboBox(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<const LookupComboBox*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* accessibleLookupFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("LookupComboBox") && object && object->isWidgetType())
        return new AccessibleLookupComboBox(static_cast<QWidget*>(object));
    return nullptr;
}

}

LookupComboBox::LookupComboBox(QWidget* parent)
    : QWidget(parent)
    , m_popup(new QFrame(this, Qt::Popup))
    , m_view(new ListView([this](const QString& typed) { searchList(typed); }, m_popup))
    , m_proxy(new ListColumnsModel(this))
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleLookupFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_sinceCreated.start();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);

    m_popup->setObjectName(QStringLiteral("lookupPopup"));
    m_popup->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_view);

    m_view->setObjectName(QStringLiteral("lookupList"));
    m_view->setModel(m_proxy);
    m_view->setRootIsDecorated(false);
    m_view->setItemsExpandable(false);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->header()->setSectionsMovable(false);
    m_view->header()->setStretchLastSection(true);

    m_popup->installEventFilter(this);
    m_view->installEventFilter(this);
    connect(m_view, &QTreeView::clicked, this,
        [this](const QModelIndex& index) { choose(m_proxy->mapToSource(index).row()); });
}

LookupComboBox::~LookupComboBox()
{
    // The list is hidden while this widget is torn down; that is no closing anybody should hear of.
    m_popup->removeEventFilter(this);
}

void LookupComboBox::setListSource(QAbstractItemModel* model)
{
    disconnect(m_headerConnection);
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    m_proxy->setSourceModel(model);
    if (model) {
        m_headerConnection
            = connect(model, &QAbstractItemModel::headerDataChanged, this, &LookupComboBox::arrangeColumns);
        // The shown text follows the list: it goes with the chosen row and comes back with it.
        auto repaint = [this] { update(); };
        connect(model, &QAbstractItemModel::modelReset, this, repaint);
        connect(model, &QAbstractItemModel::layoutChanged, this, repaint);
        connect(model, &QAbstractItemModel::rowsRemoved, this, repaint);
        connect(model, &QAbstractItemModel::rowsInserted, this, repaint);
        connect(model, &QAbstractItemModel::dataChanged, this, repaint);
    }
    arrangeColumns();
}

void LookupComboBox::setKeyField(const QString& fieldName)
{
    m_keyField = fieldName;
}

void LookupComboBox::setListField(const QString& fieldName)
{
    m_listField = fieldName;
}

void LookupComboBox::addListColumn(const QString& caption, const QString& fieldName)
{
    m_columns << ListColumn { caption, fieldName };
    arrangeColumns();
}

// A refresh closes and reopens the list, so the key is looked up when asked for rather than dropped at the
// first reset. A row the list no longer offers gives no key, so nothing is done for a row taken off it.
QVariant LookupComboBox::keyValue() const
{
    return rowOfKey() >= 0 ? m_key : QVariant();
}

QString LookupComboBox::text() const
{
    return rowOfKey() >= 0 ? m_text : QString();
}

void LookupComboBox::clear()
{
    m_key = QVariant();
    m_text.clear();
    m_row = -1;
    update();
}

void LookupComboBox::setSearchClock(std::function<qint64()> milliseconds)
{
    m_clock = std::move(milliseconds);
}

bool LookupComboBox::isListShown() const
{
    return m_popup->isVisible();
}

int LookupComboBox::fieldColumn(const QString& fieldName) const
{
    if (!m_source || fieldName.isEmpty())
        return -1;
    for (int column = 0; column < m_source->columnCount(); ++column) {
        const QString header = m_source->headerData(column, Qt::Horizontal).toString();
        if (header.compare(fieldName, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

QVariant LookupComboBox::sourceValue(int row, int column, int role) const
{
    if (!m_source || column < 0 || row < 0 || row >= m_source->rowCount())
        return {};
    return m_source->data(m_source->index(row, column), role);
}

QString LookupComboBox::rowText(int row) const
{
    return sourceValue(row, fieldColumn(m_listField), Qt::DisplayRole).toString();
}

// The key is the stored value where the model tells it apart from the shown one.
QVariant LookupComboBox::rowKey(int row) const
{
    const int keyColumn = fieldColumn(m_keyField);
    const QVariant value = sourceValue(row, keyColumn, Qt::EditRole);
    return value.isValid() ? value : sourceValue(row, keyColumn, Qt::DisplayRole);
}

int LookupComboBox::rowOfKey() const
{
    if (!m_source || m_key.isNull() || fieldColumn(m_keyField) < 0)
        return -1;
    if (m_row >= 0 && m_row < m_source->rowCount() && rowKey(m_row) == m_key)
        return m_row;
    for (int row = 0; row < m_source->rowCount(); ++row) {
        if (rowKey(row) == m_key)
            return row;
    }
    return -1;
}

void LookupComboBox::choose(int sourceRow)
{
    if (sourceRow < 0) {
        hideList();
        return;
    }
    m_text = rowText(sourceRow);
    m_key = rowKey(sourceRow);
    m_row = sourceRow;
    update();
    hideList();
}

void LookupComboBox::chooseWhileClosed(int sourceRow)
{
    if (sourceRow < 0 || sourceRow == rowOfKey())
        return;
    m_text = rowText(sourceRow);
    m_key = rowKey(sourceRow);
    m_row = sourceRow;
    update();
    emit choiceChanged();
}

// The row the given number of steps away from the chosen one, held at the ends; without a choice, the first.
int LookupComboBox::steppedRow(int steps) const
{
    const int rows = m_source ? m_source->rowCount() : 0;
    if (rows == 0)
        return -1;
    const int current = rowOfKey();
    return current < 0 ? 0 : qBound(0, current + steps, rows - 1);
}

bool LookupComboBox::moveByKey(int key)
{
    const int rows = m_source ? m_source->rowCount() : 0;
    switch (key) {
    case Qt::Key_Up:
        chooseWhileClosed(steppedRow(-1));
        return true;
    case Qt::Key_Down:
        chooseWhileClosed(steppedRow(1));
        return true;
    case Qt::Key_PageUp:
        chooseWhileClosed(steppedRow(-VisibleRows));
        return true;
    case Qt::Key_PageDown:
        chooseWhileClosed(steppedRow(VisibleRows));
        return true;
    case Qt::Key_Home:
        chooseWhileClosed(rows > 0 ? 0 : -1);
        return true;
    case Qt::Key_End:
        chooseWhileClosed(rows - 1);
        return true;
    default:
        return false;
    }
}

// The row that the text typed so far leads to from currentRow (-1: none), or -1 when no row fits. Each call
// is one key press: it extends the search when it follows the last one closely enough.
int LookupComboBox::searchedRow(const QString& typed, int currentRow)
{
    const qint64 now = m_clock ? m_clock() : m_sinceCreated.elapsed();
    const bool extends = !m_search.isEmpty() && now - m_lastTyped <= QApplication::keyboardInputInterval();
    m_lastTyped = now;
    if (extends) {
        m_search += typed;
    } else if (typed.trimmed().isEmpty()) {
        // No name starts with a blank: a blank counts only inside a search.
        m_search.clear();
        return -1;
    } else {
        m_search = typed;
    }

    const int rows = m_source ? m_source->rowCount() : 0;
    if (rows == 0)
        return -1;
    const QString prefix = folded(m_search);
    const bool sameLetter = prefix.size() > 1 && prefix.count(prefix.front()) == prefix.size();
    const QString wanted = sameLetter ? prefix.left(1) : prefix;
    const bool moveOn = currentRow >= 0 && (!extends || sameLetter);
    const int start = currentRow < 0 ? 0 : (moveOn ? currentRow + 1 : currentRow);
    for (int step = 0; step < rows; ++step) {
        const int row = (start + step) % rows;
        if (folded(rowText(row)).startsWith(wanted))
            return row;
    }
    return -1;
}

void LookupComboBox::searchList(const QString& typed)
{
    const QModelIndex current = m_view->currentIndex();
    setListRow(searchedRow(typed, current.isValid() ? m_proxy->mapToSource(current).row() : -1));
}

// The list shows every row of the source in its order, so a source row is also the list's row.
void LookupComboBox::setListRow(int sourceRow)
{
    const int firstColumn = m_view->header()->logicalIndex(0);
    if (sourceRow < 0 || sourceRow >= m_proxy->rowCount() || firstColumn < 0)
        return;
    m_view->setCurrentIndex(m_proxy->index(sourceRow, firstColumn));
    m_view->scrollTo(m_view->currentIndex());
}

void LookupComboBox::arrangeColumns()
{
    // Columns whose field the model lacks are left out; a field listed twice shows once.
    QList<int> sourceColumns;
    QStringList captions;
    for (const ListColumn& column : std::as_const(m_columns)) {
        const int sourceColumn = fieldColumn(column.fieldName);
        if (sourceColumn >= 0 && !sourceColumns.contains(sourceColumn))
            sourceColumns << sourceColumn;
    }
    QList<int> ascending = sourceColumns;
    std::sort(ascending.begin(), ascending.end());
    for (int sourceColumn : std::as_const(ascending)) {
        for (const ListColumn& column : std::as_const(m_columns)) {
            if (fieldColumn(column.fieldName) == sourceColumn) {
                captions << column.caption;
                break;
            }
        }
    }
    auto* proxy = static_cast<ListColumnsModel*>(m_proxy);
    proxy->setColumns(ascending, captions);

    QHeaderView* header = m_view->header();
    for (int place = 0; place < sourceColumns.size(); ++place) {
        const int logical = proxy->proxyColumnOf(sourceColumns.at(place));
        header->moveSection(header->visualIndex(logical), place);
    }
}

void LookupComboBox::showList()
{
    if (isListShown())
        return;
    arrangeColumns();
    const int row = rowOfKey();
    setListRow(row >= 0 ? row : 0);
    placeList();
    m_popup->show();
    m_view->setFocus(Qt::PopupFocusReason);
    if (m_view->currentIndex().isValid())
        m_view->scrollTo(m_view->currentIndex());
    update();
}

void LookupComboBox::hideList()
{
    m_popup->hide();
    update();
}

void LookupComboBox::placeList()
{
    QHeaderView* header = m_view->header();
    header->setStretchLastSection(false);
    header->resizeSections(QHeaderView::ResizeToContents);
    const int columnsWidth = header->length();
    header->setStretchLastSection(true);

    const int rows = qBound(1, m_proxy->rowCount(), VisibleRows);
    const int rowHeight = m_proxy->rowCount() > 0 ? m_view->sizeHintForRow(0) : fontMetrics().height() + 4;
    const int frame = 2 * m_popup->frameWidth() + 2;
    const int scrollBar
        = m_proxy->rowCount() > VisibleRows ? m_view->verticalScrollBar()->sizeHint().width() : 0;
    QSize size(qMax(width(), columnsWidth + scrollBar + frame),
        header->sizeHint().height() + rows * rowHeight + frame);

    QPoint place = mapToGlobal(QPoint(0, height()));
    if (const QScreen* screen = this->screen()) {
        const QRect available = screen->availableGeometry();
        size.setWidth(qMin(size.width(), available.width()));
        if (place.y() + size.height() > available.bottom())
            place.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        place.setX(
            qBound(available.left(), place.x(), qMax(available.left(), available.right() - size.width())));
    }
    m_popup->setGeometry(QRect(place, size));
}

QSize LookupComboBox::sizeForText(int characters) const
{
    QStyleOptionComboBox option;
    option.initFrom(this);
    const QSize text(fontMetrics().horizontalAdvance(QLatin1Char('x')) * characters, fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
}

QSize LookupComboBox::sizeHint() const
{
    return sizeForText(17);
}

QSize LookupComboBox::minimumSizeHint() const
{
    return sizeForText(3);
}

void LookupComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = false;
    option.frame = true;
    option.currentText = text();
    option.subControls = QStyle::SC_All;
    if (isListShown()) {
        option.state |= QStyle::State_On;
        option.activeSubControls = QStyle::SC_ComboBoxArrow;
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void LookupComboBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    showList();
}

void LookupComboBox::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() & Qt::AltModifier;
    if (event->key() == Qt::Key_F4 || altDown) {
        showList();
        return;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && moveByKey(event->key()))
        return;
    if (isSearchText(event)) {
        chooseWhileClosed(searchedRow(event->text(), rowOfKey()));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Wheels that report in fractions of a step (touchpads) add up to whole steps; a turn back starts over.
void LookupComboBox::wheelEvent(QWheelEvent* event)
{
    const int angle = event->angleDelta().y();
    if (isListShown() || angle == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    if ((m_wheelAngle < 0) != (angle < 0))
        m_wheelAngle = 0;
    m_wheelAngle += angle;
    const int steps = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle -= steps * QWheelEvent::DefaultDeltasPerStep;
    // Turning the wheel away goes up the list, as in any combo box.
    if (steps != 0)
        chooseWhileClosed(steppedRow(-steps));
    event->accept();
}

bool LookupComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            choose(m_proxy->mapToSource(m_view->currentIndex()).row());
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            hideList();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (key->modifiers() & Qt::AltModifier) {
                hideList();
                return true;
            }
            break;
        default:
            break;
        }
    } else if (watched == m_popup && event->type() == QEvent::MouseButtonPress) {
        // A click on the combo box while its list is open only closes the list; it must not reopen it.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (rect().contains(mapFromGlobal(mouse->globalPosition().toPoint())))
            m_popup->setAttribute(Qt::WA_NoMouseReplay);
    } else if (watched == m_popup && event->type() == QEvent::Hide) {
        update();
        emit closeUp();
    }
    return QWidget::eventFilter(watched, event);
}
