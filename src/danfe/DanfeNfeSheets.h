#pragma once

#include "components/report/ReportDocument.h"

struct NfeDocument;

// The DANFE of an NF-e (model 55) on A4 portrait sheets, laid out as the national DANFE layout draws it:
// receipt stub, the emitter, the "DANFE" block with the access key's bar code, nature of the operation and
// authorisation, recipient, invoice and instalments, tax calculation, carrier and volumes, the items (their
// table continued on further sheets, each with the header block and the table's captions again) and the
// additional data. Texts that do not fit their box are broken into lines; only a text longer than its
// field's size in the layout is cut, with a mark (DanfeFieldSizes). A cancelled note is
// stamped "CANCELADA" across every sheet; a note without authorisation (no protocol, or issued in the test
// environment) "SEM VALOR FISCAL"; one whose XML is not the one authorised says so across every sheet.
namespace DanfeNfeSheets {

struct Options
{
    bool cancelled = false; // the portal lists the note as cancelled
    bool notTheAuthorisedXml = false; // its XML failed the authenticity check (DanfeAuthenticityStamp)
};

ReportDocument build(const NfeDocument& note, const Options& options);

}
