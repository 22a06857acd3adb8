/*
 * Builds the month's result as notes arrive: each readable note is converted, appended with its
 * items, added to the totals and checked before the next one comes in. Notes that cannot be used
 * leave only a check behind. Items refer to their note by its place in the list, and each note's
 * items lie together in the order of the notes; the checking step and the final sort both rely on
 * that. finish() sorts, fills in the totals and moves the result out, so it is the last call on a
 * collector.
 */
#include "taxes/TaxNoteCollector.h"

#include "nfe/NfeXmlReader.h"
#include "taxes/CfopFitCheck.h"
#include "taxes/ItemRateCheck.h"
#include "taxes/NoteTotalsCheck.h"
#include "taxes/ReformGroupCheck.h"
#include "taxes/TaxAnalysisMessages.h"

#include <algorithm>
#include <numeric>
#include <vector>

TaxNoteCollector::TaxNoteCollector(const QDate& month)
{
    m_taxes.month = QDate(month.year(), month.month(), 1);
}

void TaxNoteCollector::leaveOut(
    TaxCheck::Kind kind, const QString& key, const QString& number, const QString& sentence)
{
    TaxCheck left;
    left.kind = kind;
    left.key = key;
    left.number = number;
    left.sentence = sentence;
    m_taxes.checks.append(left);
}

void TaxNoteCollector::addCancelled(const QString& key, const QString& number)
{
    ++m_taxes.cancelledLeftOut;
    leaveOut(TaxCheck::Kind::CancelledLeftOut, key, number, TaxAnalysisMessages::canceladaFora);
}

void TaxNoteCollector::addAuthorised(
    const QByteArray& xml, TaxNote::Side side, const QString& key, const QString& number)
{
    if (xml.isEmpty()) {
        leaveOut(TaxCheck::Kind::Unreadable, key, number, TaxAnalysisMessages::semXmlFora);
        return;
    }
    const NfeReadResult read = NfeXmlReader::read(xml);
    if (!read.ok()) {
        leaveOut(
            TaxCheck::Kind::Unreadable, key, number, TaxAnalysisMessages::ilegivelFora.arg(read.failure));
        return;
    }
    // The place the note will take once appended. A note that fails below is not appended, so the
    // next one gets the same index and the list has no gaps.
    const int noteIndex = int(m_taxes.notes.size());
    TaxNoteConversion::Result converted = m_conversion.convert(*read.document, side, noteIndex);
    if (!converted.failure.isEmpty()) {
        leaveOut(TaxCheck::Kind::Unreadable, key, number,
            TaxAnalysisMessages::ilegivelFora.arg(converted.failure));
        return;
    }
    // The XML's own key and number win; the stored ones only fill a blank, so that the note's
    // checks can still be traced to it.
    if (converted.note.key.isEmpty())
        converted.note.key = key;
    if (converted.note.number.isEmpty())
        converted.note.number = number;
    // Read before the append: from here to the end of the list are this note's items.
    const qsizetype firstItem = m_taxes.items.size();
    m_taxes.notes.append(std::move(converted.note));
    m_taxes.items.append(std::move(converted.items));
    check(noteIndex, firstItem);
}

void TaxNoteCollector::check(int noteIndex, qsizetype firstItem)
{
    const TaxNote& note = m_taxes.notes.at(noteIndex);
    // Points into the month's own list, so no item may be appended while the checks run; they
    // append to the list of checks only.
    const TaxItem* items = m_taxes.items.constData() + firstItem;
    const qsizetype count = m_taxes.items.size() - firstItem;
    for (qsizetype i = 0; i < count; ++i)
        m_totals.add(note, items[i]);
    m_taxes.checks.append(NoteTotalsCheck::of(note, items, count));
    for (qsizetype i = 0; i < count; ++i) {
        m_taxes.checks.append(ItemRateCheck::of(note, items[i]));
        if (const std::optional<TaxCheck> cfop = CfopFitCheck::of(note, items[i]))
            m_taxes.checks.append(*cfop);
    }
    m_taxes.checks.append(ReformGroupCheck::of(note, items, count));
}

// The issued notes come by day and hour, the received ones after them: one list in date order, each item
// following its note to its new place. A month already in order, as the issued notes alone are, stays as it
// is; otherwise each note's items move once, as a block, and no copy of the month's items is made to sort.
void TaxNoteCollector::sortByDate()
{
    const auto earlier
        = [this](int a, int b) { return m_taxes.notes.at(a).issued < m_taxes.notes.at(b).issued; };
    const qsizetype count = m_taxes.notes.size();
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    if (std::is_sorted(order.begin(), order.end(), earlier))
        return;
    // Sorts places, not notes. Stable, so notes of the same day keep the order they were added in:
    // days 5, 9, 7 give the order 0, 2, 1.
    std::stable_sort(order.begin(), order.end(), earlier);

    // The items come note by note, in the order the notes were added: where each note's items start.
    std::vector<qsizetype> firstItemOf(static_cast<size_t>(count) + 1, m_taxes.items.size());
    // Walking backwards leaves the lowest index of each note as the last one written.
    for (qsizetype i = m_taxes.items.size() - 1; i >= 0; --i)
        firstItemOf[size_t(m_taxes.items.at(i).note)] = i;
    // A note without items takes the start of the next one, making its range empty. With 2, 0 and
    // 3 items the starts become 0, 2, 2 and the end 5.
    for (qsizetype note = count - 1; note >= 0; --note)
        firstItemOf[size_t(note)] = std::min(firstItemOf[size_t(note)], firstItemOf[size_t(note) + 1]);

    QList<TaxNote> notes;
    notes.reserve(count);
    QList<TaxItem> items;
    items.reserve(m_taxes.items.size());
    for (size_t place = 0; place < order.size(); ++place) {
        const size_t old = size_t(order[place]);
        notes.append(std::move(m_taxes.notes[qsizetype(old)]));
        for (qsizetype i = firstItemOf[old]; i < firstItemOf[old + 1]; ++i) {
            items.append(std::move(m_taxes.items[i]));
            // The old index would now point at another note, so it is rewritten to the new place.
            items.last().note = int(place);
        }
    }
    m_taxes.notes = std::move(notes);
    m_taxes.items = std::move(items);
}

MonthTaxes TaxNoteCollector::finish(bool cancelled)
{
    // Sorted first, so that fill() works on the lists in their final order.
    sortByDate();
    m_totals.fill(m_taxes);
    m_taxes.cancelled = cancelled;
    return std::move(m_taxes);
}
