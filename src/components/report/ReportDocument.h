#pragma once

#include "components/report/ReportTemplate.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <vector>

// The pages of a prepared report, in page dots. The preview, the printer and every file are drawn from the
// same pages, so they cannot disagree.

struct ReportItem
{
    // BarCode and QrCode draw the symbol of their text (Code 128 filling the rect; a QR code in the largest
    // square at the rect's top left).
    enum class Kind { Text, Rectangle, Line, Picture, BarCode, QrCode };

    Kind kind = Kind::Text;
    QRect rect; // on the page
    QString text;
    int font = 0; // index into ReportDocument::fonts
    Qt::Alignment alignment = Qt::AlignLeft;
    QColor pen = Qt::black;
    QColor fill; // invalid: none
    bool border = true;
    int picture = -1; // index into ReportDocument::pictures
    bool wrap = false; // a text broken into lines at its words to fit the rect's width (else one line)
    int rotation = 0; // degrees counter-clockwise about the rect's centre, for a text

    // The x a text hangs from: its right edge when right-aligned, its centre when centred, else its left
    // edge.
    int anchor() const;
};

struct ReportPlacedBand
{
    ReportBandType type = ReportBandType::Detail;
    int row = -1; // the model row of a detail band
    QRect rect; // on the page
    std::vector<ReportItem> items;
};

struct ReportPage
{
    std::vector<ReportPlacedBand> bands;
};

struct ReportDocument
{
    ReportPageSetup page;
    QString title;
    QString preferredSaveSuffix; // the format the save window offers first ("pdf"); empty: the list's first
    std::vector<QFont> fonts;
    std::vector<QImage> pictures;
    std::vector<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    const QFont& font(const ReportItem& item) const { return fonts.at(size_t(item.font)); }
    int fontIndex(const QFont& font); // the font's index, added when new
};
