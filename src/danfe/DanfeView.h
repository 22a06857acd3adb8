#pragma once

#include "components/report/ReportDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

// The DANFE of a stored note, from its XML: the NF-e's A4 sheets or the NFC-e's receipt.
namespace DanfeView {

struct Built
{
    std::optional<ReportDocument> document;
    QString failure; // what is wrong with the XML, in the accountant's words, when there is no document
};

// cancelled: the portal lists the note as cancelled (its pages carry the stamp).
Built build(const QByteArray& xml, bool cancelled);

// The DANFE in the report preview (browse, zoom, print, save as PDF); an XML that cannot be read is refused
// with a message saying what is wrong.
void preview(const QByteArray& xml, bool cancelled, QWidget* parent);

inline const QString semDanfe = QStringLiteral("Não foi possível montar o DANFE desta nota.\r\r");

}
