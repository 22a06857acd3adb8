#pragma once

class QPainter;
struct ReportDocument;
struct ReportItem;

// Draws prepared pages in page dots; the caller scales the painter to its device.
namespace ReportPainter {

void drawPage(QPainter& painter, const ReportDocument& document, int pageIndex);

// One item, with the painter's pen and font set for it.
void drawItem(QPainter& painter, const ReportDocument& document, const ReportItem& item);

}
