#include "components/grid/GridFilterBar.h"

#include "components/core/ComponentTexts.h"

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
    m_text->setTextFormat(Qt::PlainText);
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
    m_text->setToolTip(m_text->text());
    m_builder->setText(ComponentTexts::get(QStringLiteral("Grid"), QStringLiteral("Customize...")));
    const QSignalBlocker blocker(m_enabled);
    m_enabled->setChecked(enabled);
}

QString GridFilterBar::text() const
{
    return m_text->text();
}
