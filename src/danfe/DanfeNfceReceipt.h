#pragma once

#include "components/report/ReportDocument.h"

struct NfeDocument;

// The DANFE NFC-e of a consumer note (model 65): a receipt 80 mm wide, as long as its contents, with the
// emitter, the items, the totals and payments, where and with which key the consumer consults the note,
// the consumer, the note's number and authorisation, and the QR code of infNFeSupl/qrCode. Stamped like the
// NF-e's sheets when cancelled or without fiscal value.
namespace DanfeNfceReceipt {

struct Options
{
    bool cancelled = false;
};

ReportDocument build(const NfeDocument& note, const Options& options);

}
