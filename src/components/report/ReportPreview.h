#pragma once

#include "components/report/ReportDocument.h"
#include "components/report/ReportWriters.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;
class ReportPageView;

// The preview of prepared pages: browsing, zoom, printing through the system's print dialog and saving some
// or all pages in one of the writers' formats.
class ReportPreview : public QDialog
{
    Q_OBJECT

public:
    enum class Zoom { WholePage, PageWidth, Percent };

    explicit ReportPreview(ReportDocument document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument& document() const { return m_document; }
    int pageCount() const { return m_document.pageCount(); }
    int currentPage() const { return m_page; } // 0-based
    void setCurrentPage(int page); // clamped
    QString pageText() const; // "Page n of N" as the user reads it

    // The share of the page's dots drawn per screen pixel.
    double scale() const;
    void setZoom(Zoom zoom, int percent = 100);

    // Prints pages first..last (0-based) on a printer the caller has set up.
    void printTo(QPrinter& printer, int first, int last) const;
    // The print button: the system's print dialog, then the pages it asked for.
    void print();
    // The save button: format and pages, then the file name.
    void save();
    void saveAs(ReportWriters::Format format, const QString& path, int first, int last) const;

    // Test seam: answers the print dialog instead of showing it (true prints). Empty brings the dialog back.
    using PrintDialogHandler = std::function<bool(QPrinter&)>;
    static void setPrintDialogHandler(PrintDialogHandler handler);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* addButton(const char* name, const QString& tip, int standardIcon);
    void updateControls();
    void zoomChosen(int index);

    ReportDocument m_document;
    int m_page = 0;
    Zoom m_zoom = Zoom::WholePage;
    int m_percent = 100;
    QToolButton* m_first = nullptr;
    QToolButton* m_prior = nullptr;
    QToolButton* m_next = nullptr;
    QToolButton* m_last = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QScrollArea* m_scroll = nullptr;
    ReportPageView* m_view = nullptr;
};
