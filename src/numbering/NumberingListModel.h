#pragma once

#include "nfe/NumberingGaps.h"

#include <QStandardItemModel>
#include <span>

// The numbering check's list as the grid and the printed list show it: one row per model and series of a
// report, the columns' field names as the header texts, each cell's text with its raw value under the grid's
// raw value role (numbers right-aligned).
class NumberingListModel : public QStandardItemModel
{
    Q_OBJECT

public:
    static constexpr int RawValueRole = Qt::UserRole + 1;

    struct Column
    {
        const char* caption;
        const char* field;
        int width; // share of the grid (out of 1005), and of the printed line
    };
    static std::span<const Column> columns();

    explicit NumberingListModel(QObject* parent = nullptr);

    // The report's series in place of the rows shown; an empty report leaves the list empty.
    void setReport(const NumberingGaps::Report& report);
};
