/*
 * Lets the user choose a file format and either all pages or a range. The spin boxes hold 1-based
 * numbers, and the getters turn them into the 0-based pages the writers take. The two radio
 * buttons decide whether the spin boxes count at all. The results are read from the widgets, so
 * the dialog object must still exist when they are asked for.
 */
#include "components/report/ReportSaveDialog.h"

#include "components/report/ReportTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

ReportSaveDialog::ReportSaveDialog(int pageCount, int currentPage, QWidget* parent)
    : QDialog(parent)
    , m_pageCount(qMax(1, pageCount))
    , m_format(new QComboBox(this))
    , m_all(new QRadioButton(ReportTexts::get("All pages"), this))
    , m_range(new QRadioButton(ReportTexts::get("Pages"), this))
    , m_from(new QSpinBox(this))
    , m_to(new QSpinBox(this))
{
    setObjectName(QStringLiteral("ReportSave"));
    setWindowTitle(ReportTexts::get("Save report"));
    m_format->setObjectName(QStringLiteral("formatBox"));
    // The format travels as the item's data, so format() and setFormat() depend neither on the
    // order of the items nor on their texts.
    for (ReportWriters::Format format : ReportWriters::formats())
        m_format->addItem(ReportWriters::formatName(format), int(format));
    m_all->setObjectName(QStringLiteral("allPages"));
    m_range->setObjectName(QStringLiteral("pageRange"));
    m_from->setObjectName(QStringLiteral("fromPage"));
    m_to->setObjectName(QStringLiteral("toPage"));
    // The range must come before the values: a spin box starts with 0 to 99 and would cut a higher
    // page number to 99.
    for (QSpinBox* box : { m_from, m_to })
        box->setRange(1, m_pageCount);
    m_from->setValue(qBound(1, currentPage + 1, m_pageCount));
    m_to->setValue(m_pageCount);
    // The spin boxes are filled by now and get connected only further down, so their initial
    // values do not select the range. Both radio buttons have the dialog as parent, which makes
    // them exclude each other.
    m_all->setChecked(true);
    m_from->setAccessibleName(ReportTexts::get("From page"));
    m_to->setAccessibleName(ReportTexts::get("To page"));

    auto* range = new QHBoxLayout;
    range->addWidget(m_range);
    range->addWidget(m_from);
    range->addWidget(new QLabel(ReportTexts::get("to"), this));
    range->addWidget(m_to);
    range->addStretch();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(ReportTexts::get("Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(ReportTexts::get("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Typing a page number means a range.
    for (QSpinBox* box : { m_from, m_to })
        connect(box, &QSpinBox::valueChanged, m_range, [this] { m_range->setChecked(true); });

    auto* form = new QFormLayout;
    form->addRow(ReportTexts::get("Format"), m_format);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_all);
    layout->addLayout(range);
    layout->addWidget(buttons);
}

ReportWriters::Format ReportSaveDialog::format() const
{
    return ReportWriters::Format(m_format->currentData().toInt());
}

void ReportSaveDialog::setFormat(ReportWriters::Format format)
{
    m_format->setCurrentIndex(m_format->findData(int(format)));
}

// The two numbers may be entered in either order: 7 to 3 gives the pages 2 to 6, counted from 0,
// as the smaller is taken here and the larger in lastPage().
int ReportSaveDialog::firstPage() const
{
    return m_all->isChecked() ? 0 : qMin(m_from->value(), m_to->value()) - 1;
}

int ReportSaveDialog::lastPage() const
{
    return m_all->isChecked() ? m_pageCount - 1 : qMax(m_from->value(), m_to->value()) - 1;
}

void ReportSaveDialog::setRange(int first, int last)
{
    m_from->setValue(first + 1);
    m_to->setValue(last + 1);
    // Needed besides the connection made in the constructor, because a spin box sends no signal
    // when it already holds the value. Page numbers beyond the document are limited by the spin
    // boxes.
    m_range->setChecked(true);
}
