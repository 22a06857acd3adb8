/*
 * Lays out the filter band and passes its clicks on as signals; it holds no filter and changes
 * none itself. The constructor sets up the widgets without their captions, which come with
 * showFilter, so that has to run before the band is shown. The owner answers the signals and calls
 * showFilter again with the new state.
 */
#include "components/grid/GridFilterBar.h"

#include "components/core/ComponentTexts.h"
#include "components/grid/FilterTexts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QToolButton>

GridFilterBar::GridFilterBar(QWidget* parent)
    : QWidget(parent)
    , m_clear(new QToolButton(this))
    , m_enabled(new QCheckBox(this))
    , m_text(new QLabel(this))
    , m_builder(new QToolButton(this))
{
    m_clear->setObjectName(QStringLiteral("filterClear"));
    m_clear->setText(QStringLiteral("X"));
    m_clear->setAutoRaise(true);
    m_enabled->setObjectName(QStringLiteral("filterEnabled"));
    m_text->setObjectName(QStringLiteral("filterText"));
    // Filter words can hold '<' and the empty text is "<Filter is Empty>"; the label's automatic
    // format might take such text for markup.
    m_text->setTextFormat(Qt::PlainText);
    // The text's own width is ignored, so a long filter is cut off at the label's edge and does
    // not widen the grid.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_builder->setObjectName(QStringLiteral("filterBuilderButton"));

    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_clear);
    layout->addWidget(m_enabled);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_builder);

    connect(m_clear, &QToolButton::clicked, this, &GridFilterBar::clearClicked);
    connect(m_enabled, &QCheckBox::toggled, this, &GridFilterBar::enabledToggled);
    connect(m_builder, &QToolButton::clicked, this, &GridFilterBar::builderClicked);
}

void GridFilterBar::showFilter(const QString& text, bool enabled)
{
    m_text->setText(text.isEmpty()
            ? ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("<Filter is Empty>"))
            : text);
    // Reads the label back, so the tooltip gives the words for an empty filter too, and the full
    // text when the label is cut off.
    m_text->setToolTip(m_text->text());
    m_builder->setText(ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Customize...")));
    // The button showing "X" and the box without a caption get names of their own; the box also tells the
    // filter it switches, as the label beside it shows it.
    // This runs on every new arrangement of the rows: only changed texts are set, each being announced.
    const auto name = [](QWidget* control, const QString& newName) {
        if (control->accessibleName() != newName) {
            control->setAccessibleName(newName);
            control->setToolTip(newName);
        }
    };
    name(m_clear, ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Clear filter")));
    name(m_enabled, ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Filter active")));
    if (m_enabled->accessibleDescription() != m_text->text())
        m_enabled->setAccessibleDescription(m_text->text());
    if (m_builder->accessibleDescription() != FilterTexts::control("Filter"))
        m_builder->setAccessibleDescription(FilterTexts::control("Filter"));
    // Without the blocker, setChecked would emit enabledToggled as if the user had switched the
    // filter, and the owner would act on its own update.
    const QSignalBlocker blocker(m_enabled);
    m_enabled->setChecked(enabled);
}

QString GridFilterBar::text() const
{
    // Gives the text as shown: with no filter this is the "<Filter is Empty>" text, not an empty
    // string.
    return m_text->text();
}
