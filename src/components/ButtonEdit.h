#pragma once

#include <QWidget>

class QIcon;
class QLineEdit;
class QToolButton;

// A text box with a small button at its right, the shape of the date and folder edits. Focus given to the
// widget lands in its text box; the button takes no focus.
class ButtonEdit : public QWidget
{
    Q_OBJECT

public:
    QLineEdit* lineEdit() const { return m_edit; }

protected:
    ButtonEdit(const QString& editName, const QString& buttonName, const QIcon& glyph, int buttonWidth,
        QWidget* parent);

    QLineEdit* m_edit;
    QToolButton* m_button;
};
