/*
 * Lays a report out under a progress window, then hands the pages to the preview, which runs
 * modally or goes to the handler when one is set.
 */
#include "components/report/ReportEngine.h"

#include "components/core/MessagePump.h"
#include "components/report/ReportLayout.h"
#include "components/report/ReportPreview.h"
#include "components/report/ReportProgressDialog.h"

namespace {
// The one handler, shared by preview() and setPreviewHandler(); empty until set.
ReportEngine::PreviewHandler& previewHandler()
{
    static ReportEngine::PreviewHandler handler;
    return handler;
}
}

bool ReportEngine::preview(const ReportTemplate& report, QWidget* parent)
{
    std::optional<ReportDocument> document;
    {
        // The inner scope destroys the progress window before the preview opens.
        ReportProgressDialog progress(parent);
        progress.show();
        MessagePump::processPending();
        document = ReportLayout::run(report, [&progress](int page, int rowsDone, int rowCount) {
            progress.setProgress(page, rowsDone, rowCount);
            MessagePump::processPending();
            // False makes the layout stop and return nothing, which preview() reports as false.
            return !progress.cancelled();
        });
    }
    if (!document)
        return false;
    preview(std::move(*document), parent);
    return true;
}

void ReportEngine::preview(ReportDocument document, QWidget* parent)
{
    ReportPreview shown(std::move(document), parent);
    if (previewHandler())
        previewHandler()(shown);
    else
        shown.exec();
}

void ReportEngine::setPreviewHandler(PreviewHandler handler)
{
    previewHandler() = std::move(handler);
}
