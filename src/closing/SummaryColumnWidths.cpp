/*
 * Turns the columns' needs into pixel widths, in the order given, by comparing their total with
 * the width. Enough room scales them in proportion; too little grants them from the smallest up.
 * No needs, or a width or total not above zero, gives zeros.
 */
#include "closing/SummaryColumnWidths.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

QList<int> withLeftOverShared(const QList<int>& needs, int available, qint64 total)
{
    // Cumulative rounding: the widths add up to the width available, to the pixel.
    QList<int> widths;
    qint64 sum = 0;
    int edge = 0;
    for (const int need : needs) {
        sum += need;
        // The 64-bit sum widens the product. Needs 1, 1, 1 in 10 put the edges at 3, 6, 10: widths
        // 3, 3, 4.
        const int next = int(sum * available / total);
        widths << next - edge;
        edge = next;
    }
    return widths;
}

}

QList<int> SummaryColumnWidths::fitted(const QList<int>& needs, int available)
{
    QList<int> widths(needs.size(), 0);
    const qint64 total = std::accumulate(needs.cbegin(), needs.cend(), qint64(0));
    if (needs.isEmpty() || available <= 0 || total <= 0)
        return widths;
    if (total <= available)
        return withLeftOverShared(needs, available, total);

    std::vector<int> byNeed(size_t(needs.size()));
    std::iota(byNeed.begin(), byNeed.end(), 0);
    std::stable_sort(byNeed.begin(), byNeed.end(), [&needs](int a, int b) { return needs[a] < needs[b]; });
    int left = available;
    int columnsLeft = int(needs.size());
    size_t next = 0;
    for (; next < byNeed.size(); ++next) {
        const int need = needs[byNeed[next]];
        // Granted only while an even split covers it: of 50, 100, 300 in 300, the last gets 150.
        if (qint64(need) * columnsLeft > left)
            break;
        widths[byNeed[next]] = need;
        left -= need;
        --columnsLeft;
    }
    // The rest share what is left evenly, the odd pixels to the first of them.
    for (size_t i = next; i < byNeed.size(); ++i) {
        // The needs exceed the width here, so the loop above stopped with columnsLeft at least 1.
        const int share = left / columnsLeft + (int(i - next) < left % columnsLeft ? 1 : 0);
        widths[byNeed[i]] = share;
    }
    return widths;
}
