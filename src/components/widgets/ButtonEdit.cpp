/*
 * Joins a text box and a fixed-width button into one field without gaps. The subclass supplies the
 * names, glyph and width, and connects the button itself. setButtonName() only stores the lookup
 * keys; showEvent() turns them into the accessible name each time the field is shown.
 */
#include "components/widgets/ButtonEdit.h"

#include "components/core/ComponentTexts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>

ButtonEdit::ButtonEdit(
    const QString& editName, const QString& buttonName, const QIcon& glyph, int buttonWidth, QWidget* parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit);
    layout->addWidget(m_button);

    m_edit->setObjectName(editName);
    m_button->setObjectName(buttonName);
    m_button->setIcon(glyph);
    m_button->setFixedWidth(buttonWidth);
    m_button->setFocusPolicy(Qt::NoFocus);
    // The Preferred height lets the layout stretch the button to the height of the text box.
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    setFocusPolicy(Qt::StrongFocus);
    // Calling setFocus() on the whole widget therefore reaches the text box.
    setFocusProxy(m_edit);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ButtonEdit::setButtonName(const QString& family, const QString& builtIn)
{
    m_buttonFamily = family;
    m_buttonBuiltIn = builtIn;
}

void ButtonEdit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without a call to setButtonName() the button's accessible name is left as it is.
    if (!m_buttonBuiltIn.isEmpty())
        m_button->setAccessibleName(ComponentTexts::get(m_buttonFamily, m_buttonBuiltIn));
    // The text box takes the focus for the whole edit: it is what a screen reader announces.
    if (m_edit->accessibleName().isEmpty())
        m_edit->setAccessibleName(accessibleName());
}
