/*
 * Shows prepared report pages in a window and sends them to a printer or a file. The dialog owns
 * the document, the current page and the zoom; the inner page view keeps only its scale and reads
 * the rest from the dialog at each paint. A change of page or zoom sets the state and then goes
 * through updateControls(), which refreshes label and buttons and refits the view. Screen and
 * printer share ReportPainter::drawPage() and differ only in the scale set on the painter. Pages
 * are 0-based inside and 1-based where the user or the printer sees them.
 */
#include "components/report/ReportPreview.h"

#include "components/report/ReportPainter.h"
#include "components/report/ReportSaveDialog.h"
#include "components/report/ReportTexts.h"
#include "components/widgets/FileDialog.h"
#include "components/widgets/Guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int pageGap = 10; // grey around the page

// One handler shared by all previews. It is a local static, so it exists from the first call on,
// and the returned reference lets the setter and print() work on the same object.
ReportPreview::PrintDialogHandler& printDialogHandler()
{
    static ReportPreview::PrintDialogHandler handler;
    return handler;
}

// The order is that of the zoom box, where two fitting modes come first: the entry at position i
// here is item i + 2 there. setZoom() and zoomChosen() both rely on that offset.
const int zoomPercents[] = { 50, 75, 100, 150, 200 };
}

// The current page on grey, at the preview's scale.
class ReportPageView : public QWidget
{
public:
    explicit ReportPageView(const ReportPreview& preview, QWidget* parent)
        : QWidget(parent)
        , m_preview(preview)
    {
        setObjectName(QStringLiteral("pageView"));
        // Without this the widget would not paint the Window colour set below, and the gap around
        // the page would not be grey.
        setAutoFillBackground(true);
        QPalette grey = palette();
        grey.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(grey);
    }

    // Sizes the widget to the scaled page plus the gap on both sides, so the scroll area knows
    // what there is to scroll. A page of 794 x 1123 dots at 0.5 gives 397 + 20 by 562 + 20 pixels;
    // rounding up keeps the last partial pixel.
    void fitTo(double scale)
    {
        m_scale = scale;
        const QSize page = m_preview.document().page.size;
        resize(qCeil(page.width() * scale) + 2 * pageGap, qCeil(page.height() * scale) + 2 * pageGap);
        // Turning to another page at the same scale leaves the size as it was, and then resize()
        // alone would not repaint.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An empty document still has page number 0, which must not reach drawPage().
        if (m_preview.pageCount() == 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        const QSize page = m_preview.document().page.size;
        // Moving before scaling keeps the gap at 10 screen pixels at every zoom. From the scale
        // on, coordinates are page dots.
        painter.translate(pageGap, pageGap);
        painter.scale(m_scale, m_scale);
        painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
        ReportPainter::drawPage(painter, m_preview.document(), m_preview.currentPage());
    }

private:
    const ReportPreview& m_preview;
    double m_scale = 1.0;
};

ReportPreview::ReportPreview(ReportDocument document, QWidget* parent)
    : QDialog(parent, Qt::Window)
    , m_document(std::move(document))
{
    setObjectName(QStringLiteral("ReportPreview"));
    // The title is read from the member, because the parameter has been moved from by now.
    setWindowTitle(m_document.title.isEmpty()
            ? ReportTexts::get("Preview")
            : ReportTexts::get("Preview") + QStringLiteral(" - ") + m_document.title);
    setWindowModality(Qt::ApplicationModal);

    auto* bar = new QHBoxLayout;
    m_first = addButton("firstButton", ReportTexts::get("First page"), QStyle::SP_MediaSkipBackward);
    m_prior = addButton("priorButton", ReportTexts::get("Previous page"), QStyle::SP_MediaSeekBackward);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    m_next = addButton("nextButton", ReportTexts::get("Next page"), QStyle::SP_MediaSeekForward);
    m_last = addButton("lastButton", ReportTexts::get("Last page"), QStyle::SP_MediaSkipForward);
    m_zoomBox = new QComboBox(this);
    m_zoomBox->setObjectName(QStringLiteral("zoomBox"));
    m_zoomBox->setAccessibleName(ReportTexts::get("Zoom"));
    m_zoomBox->addItem(ReportTexts::get("Whole page"));
    m_zoomBox->addItem(ReportTexts::get("Page width"));
    for (int percent : zoomPercents)
        m_zoomBox->addItem(QString::number(percent) + QLatin1Char('%'));
    QToolButton* printButton
        = addButton("printButton", ReportTexts::get("Print"), QStyle::SP_DialogYesButton);
    QToolButton* saveButton = addButton("saveButton", ReportTexts::get("Save"), QStyle::SP_DialogSaveButton);
    QToolButton* closeButton
        = addButton("closeButton", ReportTexts::get("Close"), QStyle::SP_DialogCloseButton);
    // These three show their text beside the icon; the page buttons show the icon alone and keep
    // their text as tool tip and accessible name.
    for (QToolButton* button : { printButton, saveButton, closeButton }) {
        button->setText(button->toolTip());
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    bar->addWidget(m_first);
    bar->addWidget(m_prior);
    bar->addWidget(m_pageLabel);
    bar->addWidget(m_next);
    bar->addWidget(m_last);
    bar->addSpacing(12);
    bar->addWidget(m_zoomBox);
    bar->addSpacing(12);
    bar->addWidget(printButton);
    bar->addWidget(saveButton);
    bar->addStretch();
    bar->addWidget(closeButton);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageArea"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(*this, m_scroll);
    // The scroll area takes ownership of the view. Its widget is not made resizable, so the size
    // set by fitTo() stands.
    m_scroll->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    connect(m_first, &QToolButton::clicked, this, Guard::slot([this] { setCurrentPage(0); }));
    connect(m_prior, &QToolButton::clicked, this, Guard::slot([this] { setCurrentPage(m_page - 1); }));
    connect(m_next, &QToolButton::clicked, this, Guard::slot([this] { setCurrentPage(m_page + 1); }));
    connect(m_last, &QToolButton::clicked, this, Guard::slot([this] { setCurrentPage(pageCount() - 1); }));
    // activated comes only from the user's choice, not from setCurrentIndex(), so setZoom() can
    // update the box without being called again through it.
    connect(m_zoomBox, &QComboBox::activated, this, Guard::slot([this](int index) { zoomChosen(index); }));
    connect(printButton, &QToolButton::clicked, this, Guard::slot([this] { print(); }));
    connect(saveButton, &QToolButton::clicked, this, Guard::slot([this] { save(); }));
    connect(closeButton, &QToolButton::clicked, this, &QDialog::accept);

    resize(1000, 700);
    // Has to come last: it uses the label, the page buttons, the scroll area and the view.
    updateControls();
}

ReportPreview::~ReportPreview() = default;

QToolButton* ReportPreview::addButton(const char* name, const QString& tip, int standardIcon)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(standardIcon)));
    button->setAutoRaise(true);
    return button;
}

// The buttons and keys pass m_page - 1 or m_page + 1 unchecked and rely on the clamp here: with 5
// pages, 5 becomes 4 and -1 becomes 0. The inner qMax keeps the upper bound at 0 for an empty
// document, where pageCount() - 1 would be -1.
void ReportPreview::setCurrentPage(int page)
{
    m_page = qBound(0, page, qMax(0, pageCount() - 1));
    updateControls();
}

QString ReportPreview::pageText() const
{
    // An empty document reads as page 0 of 0 although m_page is 0 there too.
    return ReportTexts::get("Page %1 of %2").arg(pageCount() == 0 ? 0 : m_page + 1).arg(pageCount());
}

// Works from the viewport size without scroll bars, so the result does not depend on whether they
// are showing. For a page of 800 x 1100 dots and room of 960 x 600 pixels, the whole page takes
// the smaller of 1.2 and 0.545. The lower limit of 0.05 keeps the scale positive when the window
// leaves no room.
double ReportPreview::scale() const
{
    const QSize page = m_document.page.size;
    const QSize room = m_scroll->maximumViewportSize() - QSize(2 * pageGap, 2 * pageGap);
    const int scrollBar = m_scroll->verticalScrollBar()->sizeHint().width();
    switch (m_zoom) {
    case Zoom::WholePage:
        return qMax(0.05, qMin(double(room.width()) / page.width(), double(room.height()) / page.height()));
    case Zoom::PageWidth:
        // A page fitted to the width is usually taller than the window. Leaving out the vertical
        // bar's width beforehand keeps that bar from covering the page and bringing up a
        // horizontal one.
        return qMax(0.05, double(room.width() - scrollBar) / page.width());
    case Zoom::Percent:
        break;
    }
    return m_percent / 100.0;
}

// Stores the zoom, then makes the box agree with it. For 75 percent the loop stops at i = 1 and
// selects item 3; a percentage outside the list, such as 120, leaves -1 and the box shows no
// choice. The percentage is limited to 10..800 and has no effect in the two fitting modes.
void ReportPreview::setZoom(Zoom zoom, int percent)
{
    m_zoom = zoom;
    m_percent = qBound(10, percent, 800);
    int index = zoom == Zoom::WholePage ? 0 : zoom == Zoom::PageWidth ? 1 : -1;
    for (int i = 0; index < 0 && i < int(std::size(zoomPercents)); ++i) {
        if (zoomPercents[i] == m_percent)
            index = i + 2;
    }
    m_zoomBox->setCurrentIndex(index);
    updateControls();
}

void ReportPreview::zoomChosen(int index)
{
    if (index == 0)
        setZoom(Zoom::WholePage);
    else if (index == 1)
        setZoom(Zoom::PageWidth);
    else if (index >= 2 && index - 2 < int(std::size(zoomPercents)))
        setZoom(Zoom::Percent, zoomPercents[index - 2]);
}

// Call after each change of page or zoom. With no pages m_page is 0 and the last index is -1, so
// all four page buttons are disabled.
void ReportPreview::updateControls()
{
    m_pageLabel->setText(pageText());
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < pageCount() - 1);
    m_last->setEnabled(m_page < pageCount() - 1);
    m_view->fitTo(scale());
}

// Page Up and Page Down turn the page with or without Ctrl, while Home and End do so only with it.
// Everything else goes on to QDialog, which among other things closes the window on Esc.
void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (control) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (control) {
            setCurrentPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

// The fitting modes depend on the window's size, so the scale is worked out anew; a fixed
// percentage comes out the same.
void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_view->fitTo(scale());
}

void ReportPreview::printTo(QPrinter& printer, int first, int last) const
{
    first = qMax(0, first);
    last = qMin(last, pageCount() - 1);
    QPainter painter;
    if (!painter.begin(&printer))
        return;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QSize page = m_document.page.size;
    // The smaller ratio keeps the page's proportions and fits it on the paper. A page of 794 x
    // 1123 dots on paper of 4960 x 7016 device pixels is enlarged about 6.25 times.
    const double factor = qMin(paper.width() / page.width(), paper.height() / page.height());
    for (int index = first; index <= last; ++index) {
        // Starting the painter already opens the first sheet, so a new one is needed only before
        // the later pages.
        if (index > first)
            printer.newPage();
        // Saved and restored for each page, or the scale would multiply from page to page.
        painter.save();
        painter.scale(factor, factor);
        ReportPainter::drawPage(painter, m_document, index);
        painter.restore();
    }
    painter.end();
}

// Sets the printer up from the page's own size, lets the dialog or the handler change it, and only
// then reads back which pages to print.
void ReportPreview::print()
{
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_document.title);
    const QSize page = m_document.page.size;
    const bool landscape = page.width() > page.height();
    constexpr double dotsPerMm = 96.0 / 25.4;
    // QPageSize describes the sheet upright and the orientation turns it, so the shorter side goes
    // first even for a landscape page. At 96 dots an inch, 794 dots are about 210 mm.
    const QSizeF portraitMm
        = QSizeF(qMin(page.width(), page.height()), qMax(page.width(), page.height())) / dotsPerMm;
    printer.setPageLayout(QPageLayout(QPageSize(portraitMm, QPageSize::Millimeter),
        landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Puts the origin at the paper's corner instead of the printable area's, which matches the
    // paper rectangle printTo() scales to.
    printer.setFullPage(true);
    printer.setFromTo(1, pageCount());

    bool accepted = false;
    if (printDialogHandler()) {
        // The handler gets the printer with layout and range already set and may change the range,
        // which is read below just as after the dialog.
        accepted = printDialogHandler()(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pageCount());
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, true);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    int first = 0;
    int last = pageCount() - 1;
    // The printer counts from 1 and uses 0 for a page that is not set. Pages 2 to 4 become 1 to 3
    // here; without an end the range runs to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : last;
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        first = last = m_page;
    }
    printTo(printer, first, last);
}

void ReportPreview::save()
{
    if (pageCount() == 0)
        return;
    ReportSaveDialog options(pageCount(), m_page, this);
    // Preselects the format whose suffix the document prefers. If none matches, the dialog keeps
    // its own first choice.
    for (ReportWriters::Format format : ReportWriters::formats()) {
        if (ReportWriters::suffix(format) == m_document.preferredSaveSuffix)
            options.setFormat(format);
    }
    if (options.exec() != QDialog::Accepted)
        return;
    const ReportWriters::Format format = options.format();
    FileDialog::SaveRequest request;
    request.title = ReportTexts::get("Save report");
    const QString suffix = ReportWriters::suffix(format);
    // The suffix carries no dot, so it is added here: for rtf the filter ends in (*.rtf)|*.rtf.
    request.filter = ReportWriters::formatName(format) + QStringLiteral(" (*.") + suffix
        + QStringLiteral(")|*.") + suffix;
    request.defaultSuffix = suffix;
    request.fileName = m_document.title;
    const QString path = FileDialog::getSaveFileName(this, request);
    if (path.isEmpty())
        return;
    saveAs(format, path, options.firstPage(), options.lastPage());
}

// Asks nothing, so it can be used without save(). The 0-based pages go to the writer as they are.
void ReportPreview::saveAs(ReportWriters::Format format, const QString& path, int first, int last) const
{
    ReportWriters::save(m_document, format, path, first, last);
}

// Applies to every preview, open ones included, until another handler is set.
void ReportPreview::setPrintDialogHandler(PrintDialogHandler handler)
{
    printDialogHandler() = std::move(handler);
}
