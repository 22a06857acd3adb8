#pragma once

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Notes of the month's taxes tests, written as an issuer's program writes an authorised NF-e: the items
// given, and the note's totals the exact sums of them unless a test overrides one, so every expected figure
// is known by construction. Money as decimal text, exactly as it goes into the XML.
namespace TaxNoteXml {

struct Reform
{
    QString cst = QStringLiteral("000");
    QString cClassTrib = QStringLiteral("000001");
    QString vBC;
    QString pIBSUF, vIBSUF, pIBSMun, vIBSMun, pCBS, vCBS;
    // Written between a sphere's rate and its value: its gDif, gDevTrib or gRed, as raw XML.
    QByteArray ufGroups, munGroups, cbsGroups;
};

struct Item
{
    QString cfop = QStringLiteral("5102");
    QString ncm = QStringLiteral("19059090");
    QString cstIcms = QStringLiteral("00");
    QString vProd;
    QString vBC, pICMS, vICMS;
    QString vPIS, vCOFINS;
    bool inTotal = true;
    std::optional<Reform> reform;
};

struct Note
{
    QString key;
    QString number;
    QDate day;
    QString finNFe = QStringLiteral("1");
    QString tpNF = QStringLiteral("1");
    QString idDest = QStringLiteral("1");
    QString crt = QStringLiteral("3");
    QString issuerCnpj;
    QString issuerName = QStringLiteral("Emitente Ltda");
    QString recipientCnpj = QStringLiteral("99888777000161");
    QString recipientName = QStringLiteral("Destinatário S.A.");
    QList<Item> items;
    // A total written other than the items' sum: the element's name and its text.
    QList<std::pair<QString, QString>> totalOverrides;
};

// An item of the regime normal: vProd, ICMS at pICMS over the whole value, and with reform the IBS/CBS at
// the given rates over it, every value given as text.
Item item(const QString& vProd, const QString& pICMS, const QString& vICMS);
Reform reform(const QString& vBC, const QString& vIBSUF, const QString& vIBSMun, const QString& vCBS);

QByteArray xmlOf(const Note& note);

// A valid access key of model 55 for the issuer, the day and the number.
QString keyOf(const QString& cnpj, qint64 number, const QDate& day);

// The sum of decimal texts, exactly (cents only).
QString sumOf(const QStringList& values);

}
