#pragma once

#include "components/report/ReportDocument.h"

#include <functional>
#include <optional>

// The one layout pass of a report: runs the hooks once per band it prints and places the bands on pages.
// The title opens the first page; the column header opens every page (under the title on the first); detail
// rows follow in the model's order and are never split across pages; the summary follows the last row, on a
// new page when it does not fit; the page footer closes every page at its bottom.
class ReportLayout
{
public:
    // Told the pages begun so far and the rows placed, at the start of every page; false cancels.
    using Progress = std::function<bool(int pages, int rowsDone, int rowCount)>;

    // The prepared pages, or nothing when the progress cancelled.
    static std::optional<ReportDocument> run(const ReportTemplate& report, const Progress& progress = {});
};
