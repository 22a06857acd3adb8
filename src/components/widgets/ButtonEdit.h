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
    // Out of the tab order unless its window puts it there.
    QToolButton* button() const { return m_button; }

protected:
    // The button's name for assistive technology is a component text (family, built-in English text), read
    // when the edit is shown so that the installed replacement counts.
    void setButtonName(const QString& family, const QString& builtIn);
    void showEvent(QShowEvent* event) override;

    ButtonEdit(const QString& editName, const QString& buttonName, const QIcon& glyph, int buttonWidth,
        QWidget* parent);

    QLineEdit* m_edit;
    QToolButton* m_button;

private:
    QString m_buttonFamily;
    QString m_buttonBuiltIn;
};
