#pragma once

#include <functional>

class QWidget;
class ReportPreview;
class ReportTemplate;
struct ReportDocument;

// Prepares a report and shows it: the progress window while the pages are laid out, then the preview,
// modally. Cancelling the progress shows nothing.
namespace ReportEngine {

// True when the preview was shown (and has closed), false when the user cancelled the preparation.
bool preview(const ReportTemplate& report, QWidget* parent = nullptr);
// Shows pages laid out elsewhere (a document that draws its own pages), modally.
void preview(ReportDocument document, QWidget* parent = nullptr);

// Test seam: while set, the prepared preview goes to the handler instead of being shown modally.
using PreviewHandler = std::function<void(ReportPreview&)>;
void setPreviewHandler(PreviewHandler handler);

}
