#pragma once

#include <QByteArray>
#include <QString>

struct NfeDocument;

// Whether a note's DANFE carries the stamp saying that its XML is not the one authorised, so that a printed
// tampered note cannot pass for a good one. The XML is put through the authenticity check: a failed
// signature, signed element, protocol or certificate stamps it. The certificate's chain is not asked for: a
// workstation without the trusted roots says nothing against a note. A note without a protocol is not
// judged here: it carries "SEM VALOR FISCAL" already.
namespace DanfeAuthenticityStamp {

inline const QString text = QStringLiteral("XML NÃO CONFERE COM O AUTORIZADO");

// note: what the reader made of xml.
bool applies(const QByteArray& xml, const NfeDocument& note);

}
