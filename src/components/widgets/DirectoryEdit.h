#pragma once

#include "components/widgets/ButtonEdit.h"

class QToolButton;

// A folder field: a text box and, beside it, a 20-pixel button with a folder glyph that asks for a folder
// (through FileDialog) starting at the typed one. A chosen folder replaces the text; a cancel changes
// nothing.
class DirectoryEdit : public ButtonEdit
{
    Q_OBJECT

public:
    static constexpr int ButtonWidth = 20;

    explicit DirectoryEdit(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    QToolButton* browseButton() const { return m_button; }

signals:
    void textChanged(const QString& text);

public slots:
    void browse();
};
