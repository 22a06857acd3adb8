#pragma once

#include "nfe/NfeAuthenticity.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class DataSet;
class TrustedRoots;

// The authenticity check of the stored notes as the main window offers it: a row of the notes search's result
// (its columns and its XML) handed to NfeAuthenticity, with the trusted roots the settings name.
namespace NoteAuthenticity {

// The roots of the folder that [Autenticidade] PastaRaizesConfiaveis names, read the first time they are
// asked for and kept for the rest of the run; nullptr when the setting names no folder (the chain is then not
// checked, and the certificate's sentence says so).
const TrustedRoots* trustedRoots();
// Forgets the roots read, so the next check reads the setting again: for tests that change it.
void forgetTrustedRoots();

// The row as the check compares it, from the row's raw values by field name: CNPJ, CHAVE, PROTOCOLO, VALOR
// (the search's decimal, written with two decimals) and DATA.
NfeStoredNote storedNote(const std::function<QVariant(const QString& field)>& raw);
NfeAuthenticityVerdict check(const QByteArray& xml, const NfeStoredNote& note);

// The grid column's text: "Autêntico", "Sem XML", or "Com problemas: " and what is wrong first.
QString columnText(const NfeAuthenticityVerdict& verdict);

// One note of a batch, as its list shows it.
struct Row
{
    QString key;
    QVariant number; // NUMERO as the search reads it (null when the row has none)
    QDate date;
    QVariant value; // VALOR as the search reads it
    NfeAuthenticityVerdict verdict;
};

struct Batch
{
    QList<Row> rows;
    bool cancelled = false;
    int authentic = 0;
    int problems = 0;
    int noXml = 0;
    // "n autênticos, m com problemas, k sem XML".
    QString statusText() const;
};

// Every row of the result, in the result's order. progress(done, total) is called before the first row,
// after the last and every few tenths of a second in between; when it returns false the run stops and the
// batch comes back cancelled, holding the rows checked so far.
Batch checkAll(const DataSet& result, const std::function<bool(int done, int total)>& progress = {});

}
