#pragma once

#include "components/report/ReportProgressDialog.h"

#include <QDate>
#include <QElapsedTimer>

// The progress window of a running analysis: the month in its title, how many notes were read (shown at
// most every 100 ms: redrawing at every note would cost more than the note), and "Cancelar", which stops the
// reading after the current note. Its window breathes at every note, so the click reaches it.
class MonthTaxProgress
{
public:
    MonthTaxProgress(QWidget* parent, const QDate& month);

    void show() { m_dialog.show(); }
    void hide() { m_dialog.hide(); }
    // After a note: shows the count when due, lets the window breathe; false once "Cancelar" was clicked.
    bool noteRead(int notesRead);
    bool cancelled() const { return m_dialog.cancelled(); }

private:
    ReportProgressDialog m_dialog;
    QDate m_month;
    QElapsedTimer m_sinceShown;
};
