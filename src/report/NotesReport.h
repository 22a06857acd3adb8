#pragma once

#include "components/report/ReportTemplate.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// The run state of the notes report, kept for the whole program and reset at the start of every run: the sum
// of the values and the number of the detail rows printed so far.
extern double TotalValorNotas;
extern int QtdeNotas;

// The notes report: its template over the report rows and the rules hung on it.
namespace NotesReport {

struct Vendor
{
    QImage logo; // null prints nothing
    QStringList lines; // the name line of the title, then the three footer lines; missing ones print nothing
};

// The vendor's logo and lines from the deployment settings.
Vendor vendorFromSettings();

// The stored value read as a number: the workstation's decimal separator, no thousands separator; anything
// else (including an empty or null value) reads as 0.
double readValue(const QString& text);

// Before a row's VALOR prints: counts the row, adds its value to the total and prints the value formatted.
void valueRule(ReportFieldPrint& field);
// Before the summary prints: the total and the count.
void summaryRule(ReportBandPrint& band);
QString totalText();
QString countText();

void resetRunState();

// RLReport1: one detail row per row of model (fields CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, NUMERO,
// RECIBO), under the given run title.
ReportTemplate build(const QAbstractItemModel* model, const QString& runTitle, const Vendor& vendor);

}
