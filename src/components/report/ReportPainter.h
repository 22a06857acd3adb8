#pragma once

class QPainter;
struct ReportDocument;

// Draws prepared pages in page dots; the caller scales the painter to its device.
namespace ReportPainter {

void drawPage(QPainter& painter, const ReportDocument& document, int pageIndex);

}
