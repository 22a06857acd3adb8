/*
 * A text box for a folder path whose button opens a folder dialog. The path lives only in the text
 * box: text() and setText() go straight to it, and browse() both starts from it and writes its
 * result there. Typing, setText() and browsing therefore all report a change through the same
 * textChanged signal.
 */
#include "components/widgets/DirectoryEdit.h"

#include "components/core/ComponentTexts.h"
#include "components/widgets/FileDialog.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace {

// A yellow folder with its tab, drawn so the button needs no picture file.
QIcon folderGlyph()
{
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(150, 110, 20), 1));
    painter.setBrush(QColor(235, 190, 70));
    painter.drawRoundedRect(QRectF(1.5, 2.5, 6, 3), 1, 1);
    // The gradient runs from y 4 to 14, just around the folder body at 4.5 to 13.5, so nearly its
    // full range shows.
    QLinearGradient body(0, 4, 0, 14);
    body.setColorAt(0, QColor(255, 225, 120));
    body.setColorAt(1, QColor(230, 175, 50));
    painter.setBrush(body);
    painter.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1, 1);
    return QIcon(glyph);
}

}

DirectoryEdit::DirectoryEdit(QWidget* parent)
    : ButtonEdit(
        QStringLiteral("directoryText"), QStringLiteral("browseButton"), folderGlyph(), ButtonWidth, parent)
{
    setButtonName(QStringLiteral("DirectoryEdit"), QStringLiteral("Browse"));
    connect(m_edit, &QLineEdit::textChanged, this, &DirectoryEdit::textChanged);
    connect(m_button, &QToolButton::clicked, this, &DirectoryEdit::browse);
}

QString DirectoryEdit::text() const
{
    return m_edit->text();
}

void DirectoryEdit::setText(const QString& text)
{
    m_edit->setText(text);
}

void DirectoryEdit::browse()
{
    const QString chosen = FileDialog::getExistingDirectory(this,
        ComponentTexts::get(QStringLiteral("DirectoryEdit"), QStringLiteral("Select Folder")),
        m_edit->text());
    // An empty result means the dialog was cancelled. Qt gives paths with forward slashes, so on
    // Windows "C:/Data" is shown as "C:\Data".
    if (!chosen.isEmpty())
        m_edit->setText(QDir::toNativeSeparators(chosen));
}
