#include "danfe/DanfeAuthenticityStamp.h"

#include "nfe/NfeAuthenticity.h"
#include "nfe/NfeDocument.h"

bool DanfeAuthenticityStamp::applies(const QByteArray& xml, const NfeDocument& note)
{
    if (!note.protocol)
        return false;
    // The stored row is the note's own, as the XML says it: the check compares what is signed and authorised
    // with the key and protocol the DANFE prints. The row of the portal is the authenticity window's matter.
    NfeStoredNote own;
    own.companyDocument = note.emitter.CNPJ.isEmpty() ? note.emitter.CPF : note.emitter.CNPJ;
    own.accessKey = note.accessKey;
    own.protocol = note.protocol->nProt;
    own.value = note.totals.icms.vNF;
    own.date = note.identification.dhEmi.date();
    const NfeAuthenticityVerdict verdict = NfeAuthenticity::check(xml, own, nullptr);
    return verdict.signature.failed() || verdict.signedElement.failed() || verdict.protocol.failed()
        || verdict.certificate.failed();
}
