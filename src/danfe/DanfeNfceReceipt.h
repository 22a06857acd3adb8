#pragma once

#include "components/report/ReportDocument.h"

struct NfeDocument;

// The DANFE NFC-e of a consumer note (model 65): a receipt 80 mm wide, as long as its contents, with the
// emitter, the items, the totals and payments, where and with which key the consumer consults the note,
// the consumer, the note's number and authorisation, and the QR code of infNFeSupl/qrCode. Stamped like the
// NF-e's sheets when cancelled, without fiscal value or not the XML authorised.
namespace DanfeNfceReceipt {

struct Options
{
    bool cancelled = false;
    bool notTheAuthorisedXml = false; // its XML failed the authenticity check (DanfeAuthenticityStamp)
};

ReportDocument build(const NfeDocument& note, const Options& options);

}
