/*
 * Shows how far a long run has got and records a wish to cancel it. Both progress setters end in
 * the same label and bar update. Cancelling only raises a flag, so the running code must poll
 * cancelled() and close the window itself.
 */
#include "components/report/ReportProgressDialog.h"

#include "components/report/ReportTexts.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ReportProgressDialog::ReportProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
    , m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_cancel(new QPushButton(this))
{
    setObjectName(QStringLiteral("ReportProgress"));
    setWindowTitle(ReportTexts::get("Preparing report"));
    setWindowModality(Qt::ApplicationModal);
    m_label->setObjectName(QStringLiteral("progressLabel"));
    m_label->setMinimumWidth(260);
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setText(ReportTexts::get("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &ReportProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setProgress(1, 0, 0);
}

void ReportProgressDialog::setProgress(int page, int rowsDone, int rowCount)
{
    setProgressText(
        ReportTexts::get("Preparing page %1 (%2 of %3 rows)").arg(page).arg(rowsDone).arg(rowCount), rowsDone,
        rowCount);
}

void ReportProgressDialog::setProgressText(const QString& text, int done, int count)
{
    m_label->setText(text);
    // At least 1, because a 0 to 0 range turns the bar into a busy indicator; with count 0 and
    // done 0 it shows empty.
    m_bar->setRange(0, qMax(1, count));
    m_bar->setValue(qMin(done, qMax(1, count)));
}

void ReportProgressDialog::setWrappedLine(int width, int lines)
{
    m_label->setWordWrap(true);
    m_label->setFixedWidth(width);
    // A minimum only: a text wrapping to more lines can still grow the label.
    m_label->setMinimumHeight(m_label->fontMetrics().lineSpacing() * lines);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void ReportProgressDialog::reject()
{
    // QDialog::reject is not called, so the window stays open.
    m_cancelled = true;
    m_cancel->setEnabled(false);
}
