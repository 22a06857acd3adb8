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
    const int noteIndex = int(m_taxes.notes.size());
    TaxNoteConversion::Result converted = m_conversion.convert(*read.document, side, noteIndex);
    if (!converted.failure.isEmpty()) {
        leaveOut(TaxCheck::Kind::Unreadable, key, number,
            TaxAnalysisMessages::ilegivelFora.arg(converted.failure));
        return;
    }
    if (converted.note.key.isEmpty())
        converted.note.key = key;
    if (converted.note.number.isEmpty())
        converted.note.number = number;
    const qsizetype firstItem = m_taxes.items.size();
    m_taxes.notes.append(std::move(converted.note));
    m_taxes.items.append(std::move(converted.items));
    check(noteIndex, firstItem);
}

void TaxNoteCollector::check(int noteIndex, qsizetype firstItem)
{
    const TaxNote& note = m_taxes.notes.at(noteIndex);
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
// following its note to its new place.
void TaxNoteCollector::sortByDate()
{
    const qsizetype count = m_taxes.notes.size();
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
        [this](int a, int b) { return m_taxes.notes.at(a).issued < m_taxes.notes.at(b).issued; });
    std::vector<int> placeOf(static_cast<size_t>(count));
    QList<TaxNote> notes;
    notes.reserve(count);
    for (size_t place = 0; place < order.size(); ++place) {
        placeOf[size_t(order[place])] = int(place);
        notes.append(std::move(m_taxes.notes[order[place]]));
    }
    m_taxes.notes = std::move(notes);
    for (TaxItem& item : m_taxes.items)
        item.note = placeOf[size_t(item.note)];
    std::stable_sort(m_taxes.items.begin(), m_taxes.items.end(),
        [](const TaxItem& a, const TaxItem& b) { return a.note < b.note; });
}

MonthTaxes TaxNoteCollector::finish(bool cancelled)
{
    sortByDate();
    m_totals.fill(m_taxes);
    m_taxes.cancelled = cancelled;
    return std::move(m_taxes);
}
