/*
 * Drives the progress dialog during a month's reading and tells the caller after each note whether
 * to go on.
 */
#include "taxes/MonthTaxProgress.h"

#include "components/core/MessagePump.h"
#include "taxes/ApuracaoMessages.h"

namespace {
constexpr int progressRefreshMs = 100;

QString progressMonthText(const QDate& date)
{
    return date.toString(QStringLiteral("MM/yyyy"));
}
}

MonthTaxProgress::MonthTaxProgress(QWidget* parent, const QDate& month)
    : m_dialog(parent)
    , m_month(month)
{
    m_dialog.setObjectName(QStringLiteral("frmApuracaoProgresso"));
    m_dialog.setWindowTitle(ApuracaoMessages::titulo + QLatin1Char(' ') + progressMonthText(month));
    m_dialog.setWrappedLine(380, 2);
    // How many notes the month holds is known only once read: the line counts them, the bar does not move.
    m_dialog.setProgressText(ApuracaoMessages::preparando.arg(progressMonthText(month)), 0, 0);
}

bool MonthTaxProgress::noteRead(int notesRead)
{
    // The timer is invalid until first started, so the first note shows at once. Later counts
    // arriving within the interval are dropped, not queued.
    if (!m_sinceShown.isValid() || m_sinceShown.elapsed() >= progressRefreshMs) {
        m_dialog.setProgressText(
            ApuracaoMessages::lendo.arg(progressMonthText(m_month)).arg(notesRead), 0, 0);
        m_sinceShown.start();
    }
    // Pending events are handled before the answer is read, so a click already waiting stops the
    // reading at this note.
    MessagePump::processPending();
    return !m_dialog.cancelled();
}
