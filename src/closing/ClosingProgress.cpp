/*
 * Turns the steps reported by a running closing into a line of text and a bar, and carries a
 * cancel back. The run calls the hook set by follow, which shows the step, lets pending events
 * through and then looks for a cancel. Text and bar position are computed from the step alone and
 * the time elapsed since construction.
 */
#include "closing/ClosingProgress.h"

#include "closing/ClosingMessages.h"
#include "components/core/MessagePump.h"

#include <QDate>

namespace {
// Refreshing the progress window at every note would cost more than the note itself.
constexpr int progressRefreshMs = 100;

QString progressMonthText(const QDate& date)
{
    return date.toString(QStringLiteral("MM/yyyy"));
}
}

ClosingProgress::ClosingProgress(QWidget* parent, const QDate& month, int companies)
    : m_dialog(parent)
{
    m_dialog.setWindowTitle(ClosingMessages::titulo + QLatin1Char(' ') + progressMonthText(month));
    m_dialog.setWrappedLine(460, 3);
    m_dialog.setProgressText(ClosingMessages::preparando.arg(progressMonthText(month)), 0, companies);
    m_runClock.start();
}

void ClosingProgress::follow(MonthClosingRun& run)
{
    // The hook keeps this object and the run by reference, so both must live as long as steps are
    // reported.
    run.setProgress([this, &run](const MonthClosingRun::Progress& step) {
        showStep(step);
        // Pending events go first, so that a click on the cancel button is already seen by the
        // check below.
        MessagePump::processPending();
        if (m_dialog.cancelled())
            run.cancel();
    });
}

void ClosingProgress::showStep(const MonthClosingRun::Progress& step)
{
    if (step.company == m_shownCompany && step.step == m_shownStep && m_sinceShown.isValid()
        && m_sinceShown.elapsed() < progressRefreshMs)
        return;
    m_dialog.setProgressText(text(step), permille(step, m_runClock.elapsed()), 1000);
    m_shownCompany = step.company;
    m_shownStep = step.step;
    m_sinceShown.start();
}

QString ClosingProgress::text(const MonthClosingRun::Progress& step)
{
    switch (step.step) {
    case MonthClosingRun::Step::Files:
        break;
    case MonthClosingRun::Step::Zip:
        return step.text() + ClosingMessages::gerandoZip;
    case MonthClosingRun::Step::Danfe:
        return step.text() + ClosingMessages::gerandoDanfe;
    }
    return step.text();
}

int ClosingProgress::permille(const MonthClosingRun::Progress& step, qint64 elapsedMs)
{
    const int companies = qMax(1, step.companies);
    const double companyStart = double(step.company - 1) / companies;
    const double companyEnd = double(step.company) / companies;
    double done = companyStart;
    if (step.secondsLeft >= 0 && elapsedMs > 0)
        done = elapsedMs / (elapsedMs + step.secondsLeft * 1000.0);
    return int(1000 * qBound(companyStart, done, companyEnd));
}
