/*
 * Turns stored XML into a printable document and hands it to the report preview. build() reads the
 * XML, checks whether it is the authorised one, then picks the receipt or the sheets by the note's
 * own model; preview() shows either that document or the failure text.
 */
#include "danfe/DanfeView.h"

#include "components/report/ReportEngine.h"
#include "components/widgets/MessageBox.h"
#include "danfe/DanfeAuthenticityStamp.h"
#include "danfe/DanfeNfceReceipt.h"
#include "danfe/DanfeNfeSheets.h"
#include "nfe/NfeXmlReader.h"

DanfeView::Built DanfeView::build(const QByteArray& xml, bool cancelled)
{
    const NfeReadResult read = NfeXmlReader::read(xml);
    if (!read.ok())
        return { std::nullopt, read.failure };
    // The document is dereferenced only after read.ok(), and the check needs the raw bytes as well
    // as the parsed note.
    const bool notTheAuthorisedXml = DanfeAuthenticityStamp::applies(xml, *read.document);
    if (read.document->isNfce())
        return { DanfeNfceReceipt::build(*read.document, { cancelled, notTheAuthorisedXml }), QString() };
    return { DanfeNfeSheets::build(*read.document, { cancelled, notTheAuthorisedXml }), QString() };
}

void DanfeView::preview(const QByteArray& xml, bool cancelled, QWidget* parent)
{
    Built built = build(xml, cancelled);
    if (!built.document) {
        MessageBox::warning(semDanfe + built.failure, parent);
        return;
    }
    // The DANFE travels as a PDF: the save window offers that first.
    built.document->preferredSaveSuffix = QStringLiteral("pdf");
    ReportEngine::preview(std::move(*built.document), parent);
}
