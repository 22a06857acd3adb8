#pragma once

#include "closing/MonthClosingRun.h"
#include "components/report/ReportProgressDialog.h"

#include <QElapsedTimer>

class QDate;

// The progress window of a running closing: the month in its title, a line that wraps (it names companies
// of any length), the run's steps shown when the company or the step changes and otherwise at most every
// 100 ms, and "Cancelar" handed on to the run.
class ClosingProgress
{
public:
    ClosingProgress(QWidget* parent, const QDate& month, int companies);

    // Hooks the window to the run: each step is shown when due, the window breathes, and a cancel reaches
    // the run.
    void follow(MonthClosingRun& run);
    void show() { m_dialog.show(); }
    void hide() { m_dialog.hide(); }

    // The run's line, and while a company's archive or PDF is made, what is being made.
    static QString text(const MonthClosingRun::Progress& step);
    // How far the run has gone, out of 1000: the run's own estimate of the time left, within the current
    // company's share (a run of one big company does not stand at nothing until it ends).
    static int permille(const MonthClosingRun::Progress& step, qint64 elapsedMs);

private:
    void showStep(const MonthClosingRun::Progress& step);

    ReportProgressDialog m_dialog;
    QElapsedTimer m_runClock;
    QElapsedTimer m_sinceShown;
    int m_shownCompany = 0;
    MonthClosingRun::Step m_shownStep = MonthClosingRun::Step::Files;
};
