/*
 * Presents a grid's header to assistive technology as a row whose children are the shown sections.
 * Qt gets the row's interface from the factory; the row makes a section's interface when it is
 * first asked for, registers it with QAccessible and keeps its id for later calls. Child indexes
 * count shown sections in visual order, while sections are stored and addressed by logical index,
 * so calls that take or return a child index go through the same list of visible sections. Actions
 * on a section leave as the header's own signals. The factory has to be installed before Qt first
 * asks for a header's interface, because Qt keeps the interface it finds.
 */
#include "components/grid/GridHeaderAccessible.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/GridHeaderView.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWindow>

namespace {

// The place in this list is the child index. With visual order 2, 0, 1 and section 0 hidden it
// gives 2, 1, so child 1 is section 1. It is built anew on each call, so hiding or moving a column
// shifts the indexes at once.
QList<int> visibleSections(const GridHeaderView* header)
{
    QList<int> sections;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            sections << logical;
    }
    return sections;
}

// A section is no QObject, so Qt cannot find its interface through an object: it is reached
// through the header's interface, which registers it and deletes it by id.
class AccessibleHeaderSection : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    AccessibleHeaderSection(GridHeaderView* header, int logicalIndex)
        : m_header(header)
        , m_section(logicalIndex)
    {
    }

    // The interface can outlast its section: the pointer turns null when the header is destroyed,
    // and the index falls out of range when the model loses columns.
    bool isValid() const override { return m_header && m_section < m_header->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_header ? m_header->window()->windowHandle() : nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_header); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

    QString text(QAccessible::Text t) const override
    {
        const QAbstractItemModel* model = isValid() ? m_header->model() : nullptr;
        if (!model)
            return {};
        switch (t) {
        case QAccessible::Name:
            return model->headerData(m_section, Qt::Horizontal, Qt::DisplayRole).toString();
        case QAccessible::Description:
            return model->headerData(m_section, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect section = m_header->sectionRect(m_section);
        // A null rectangle is returned unmapped, as mapping its corner would give it a place on
        // the screen.
        return section.isNull() ? QRect()
                                : QRect(m_header->viewport()->mapToGlobal(section.topLeft()), section.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // The chosen column, the one the dotted frame marks, is the focused and the selected section.
        state.focusable = true;
        state.selectable = true;
        state.focused = m_header->hasFocus() && m_header->focusSection() == m_section;
        state.selected = state.focused;
        // A section hidden after its interface was made keeps that interface, so a client still
        // holding it learns here that it is gone from view.
        state.invisible = m_header->isSectionHidden(m_section) || !m_header->isVisible();
        state.hasPopup = true;
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: the action interface is the second base, at another address than this,
        // and the caller turns the bare pointer straight back into that type.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return { pressAction(), showMenuAction() }; }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        if (name == pressAction())
            return { QStringLiteral("Space") };
        if (name == showMenuAction())
            return { QStringLiteral("Shift+F10") };
        return {};
    }
    void doAction(const QString& name) override
    {
        if (!isValid())
            return;
        // Sorts as with no modifier key held; the menu is requested at the section's lower left
        // corner, in screen coordinates.
        if (name == pressAction())
            emit m_header->sortRequested(m_section, Qt::NoModifier);
        else if (name == showMenuAction())
            emit m_header->contextMenuRequested(
                m_section, m_header->viewport()->mapToGlobal(m_header->sectionRect(m_section).bottomLeft()));
    }

private:
    QPointer<GridHeaderView> m_header;
    int m_section;
};

class AccessibleGridHeader : public QAccessibleWidget
{
public:
    explicit AccessibleGridHeader(GridHeaderView* header)
        : QAccessibleWidget(header, QAccessible::Row)
    {
    }

    ~AccessibleGridHeader() override
    {
        // Registered interfaces belong to QAccessible's cache and would stay there after the
        // header's own is gone.
        for (const QAccessible::Id id : std::as_const(m_sections))
            QAccessible::deleteAccessibleInterface(id);
    }

    GridHeaderView* header() const { return static_cast<GridHeaderView*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        // A name or description set on the widget wins; these texts only fill in for an empty one.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Column header"));
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return GridHeaderView::keyboardHelp();
        return QAccessibleWidget::text(t);
    }

    int childCount() const override { return int(visibleSections(header()).size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<int> sections = visibleSections(header());
        if (index < 0 || index >= sections.size())
            return nullptr;
        return section(sections[index]);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const QList<int> sections = visibleSections(header());
        for (int i = 0; i < sections.size(); ++i) {
            // Looks without creating: a section with no interface yet cannot be the child asked
            // about. A hidden section gives -1 even if its interface still exists.
            if (m_sections.contains(sections[i])
                && QAccessible::accessibleInterface(m_sections.value(sections[i])) == child)
                return i;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint pos = header()->viewport()->mapFromGlobal(QPoint(x, y));
        const int logical = header()->logicalIndexAt(pos);
        // The logical index is -1 where the point lies on no section.
        return logical >= 0 && !header()->isSectionHidden(logical) ? section(logical) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!header()->hasFocus() || header()->focusSection() < 0)
            return nullptr;
        return section(header()->focusSection());
    }

private:
    // Returns the same object for a section on each call, which the pointer comparison in
    // indexOfChild relies on. The key is the logical index, so a column moved by the user keeps
    // its interface.
    QAccessibleInterface* section(int logical) const
    {
        const auto found = m_sections.constFind(logical);
        if (found != m_sections.cend())
            return QAccessible::accessibleInterface(*found);
        auto* iface = new AccessibleHeaderSection(header(), logical);
        m_sections.insert(logical, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    mutable QHash<int, QAccessible::Id> m_sections;
};

QAccessibleInterface* accessibleHeaderFactory(const QString& className, QObject* object)
{
    // The name is compared before the cast, so other objects are left to Qt's remaining factories
    // by the null result.
    if (className == QLatin1String("GridHeaderView") && object && object->isWidgetType())
        return new AccessibleGridHeader(static_cast<GridHeaderView*>(object));
    return nullptr;
}

}

void GridHeaderAccessible::installFactory()
{
    // The static's initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleHeaderFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

int GridHeaderAccessible::childOfSection(const GridHeaderView* header, int logicalIndex)
{
    // Uses the list that child() reads, so the result fits as its index; a hidden section or a
    // null header gives -1.
    return header ? int(visibleSections(header).indexOf(logicalIndex)) : -1;
}
