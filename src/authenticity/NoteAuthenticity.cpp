/*
 * Prepares rows of stored notes for NfeAuthenticity and turns its verdicts into column text or
 * batch totals. A single check and a batch take the same path: storedNote() collects the fields to
 * compare, and check() adds the trusted roots and asks for the verdict. The roots are state shared
 * by all checks, read at the first one and kept until forgetTrustedRoots().
 */
#include "authenticity/NoteAuthenticity.h"

#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "nfe/TrustedRoots.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <optional>

namespace {

// Loaded once per run: reading a folder of certificates costs more than checking a note.
std::optional<TrustedRoots>& loadedRoots()
{
    static std::optional<TrustedRoots> roots;
    return roots;
}

// Kept apart from the roots because an empty optional cannot tell "not read yet" from "no folder
// is set"; without it the setting would be looked up at every check.
bool& rootsRead()
{
    static bool read = false;
    return read;
}

// How often a batch lets the progress window move: often enough to look alive and to take a Cancel, seldom
// enough to cost nothing next to the checks.
constexpr qint64 progressIntervalMs = 100;

// Most notes of a batch say the same sentences: one copy of each is kept instead of one per note.
class SentencePool
{
public:
    // QString shares its data between copies, so assigning the pooled text drops the note's own
    // copy. The texts outlive the pool, since each holder keeps the data alive.
    void share(NfeAuthenticityVerdict& verdict)
    {
        for (NfeAuthenticityCheck* check : { &verdict.signature, &verdict.signedElement, &verdict.protocol,
                 &verdict.certificate, &verdict.database })
            share(check->sentence);
        share(verdict.summary);
    }

private:
    void share(QString& text)
    {
        const auto found = m_texts.constFind(text);
        if (found != m_texts.constEnd())
            text = *found;
        else
            m_texts.insert(text);
    }

    QSet<QString> m_texts;
};

} // namespace

const TrustedRoots* NoteAuthenticity::trustedRoots()
{
    if (!rootsRead()) {
        rootsRead() = true;
        const QString folder = Settings::current().trustedRootsFolder;
        if (!folder.isEmpty())
            loadedRoots() = TrustedRoots::fromFolder(folder);
    }
    // The pointer leads into the kept optional, so it must not be used after forgetTrustedRoots().
    return loadedRoots() ? &*loadedRoots() : nullptr;
}

void NoteAuthenticity::forgetTrustedRoots()
{
    rootsRead() = false;
    loadedRoots().reset();
}

NfeStoredNote NoteAuthenticity::storedNote(const std::function<QVariant(const QString& field)>& raw)
{
    NfeStoredNote note;
    note.companyDocument = raw(QStringLiteral("CNPJ")).toString();
    note.accessKey = raw(QStringLiteral("CHAVE")).toString();
    note.protocol = raw(QStringLiteral("PROTOCOLO")).toString();
    // The search reads VALOR as decimal(10,2); written back with its two decimals it is the stored value as
    // the accountant sees it, whatever the double's shortest text would be.
    const QVariant value = raw(QStringLiteral("VALOR"));
    // A double of 1234.5 becomes "1234.50", with a point whatever the locale; other types keep
    // their own text.
    if (value.typeId() == QMetaType::Double)
        note.value = QString::number(value.toDouble(), 'f', 2);
    else
        note.value = value.toString();
    note.date = raw(QStringLiteral("DATA")).toDate();
    return note;
}

NfeAuthenticityVerdict NoteAuthenticity::check(const QByteArray& xml, const NfeStoredNote& note)
{
    return NfeAuthenticity::check(xml, note, trustedRoots());
}

// The summary is added only when there are problems; the other states stand alone.
QString NoteAuthenticity::columnText(const NfeAuthenticityVerdict& verdict)
{
    const QString state = NfeAuthenticityVerdict::stateText(verdict.state);
    return verdict.state == NfeAuthenticityVerdict::State::Problems
        ? state + QStringLiteral(": ") + verdict.summary
        : state;
}

QString NoteAuthenticity::Batch::statusText() const
{
    return QStringLiteral("%1 autênticos, %2 com problemas, %3 sem XML")
        .arg(authentic)
        .arg(problems)
        .arg(noXml);
}

// A result that is not active counts as zero rows: progress is still called once, with (0, 0), and
// the batch comes back empty.
NoteAuthenticity::Batch NoteAuthenticity::checkAll(
    const DataSet& result, const std::function<bool(int done, int total)>& progress)
{
    Batch batch;
    const int total = result.active() ? result.recordCount() : 0;
    const auto column = [&](const QString& name) {
        const Field* field = result.findField(name);
        return field ? field->index() : -1;
    };
    // Field positions are looked up once for the batch, not once per note. A missing field is kept
    // as -1, which cell() turns into a null value.
    QHash<QString, int> columns;
    for (const char* name : { "CNPJ", "CHAVE", "PROTOCOLO", "VALOR", "DATA", "NUMERO", "XML" })
        columns.insert(QLatin1String(name), column(QLatin1String(name)));
    const auto cell = [&](int row, const QString& field) {
        const int at = columns.value(field, -1);
        return at < 0 ? QVariant() : result.cell(row, at);
    };

    QElapsedTimer sinceProgress;
    sinceProgress.start();
    if (progress && !progress(0, total)) {
        batch.cancelled = true;
        return batch;
    }
    SentencePool pool;
    batch.rows.reserve(total);
    for (int row = 0; row < total; ++row) {
        const auto raw = [&](const QString& field) { return cell(row, field); };
        Row checked;
        checked.key = raw(QStringLiteral("CHAVE")).toString();
        checked.number = raw(QStringLiteral("NUMERO"));
        checked.date = raw(QStringLiteral("DATA")).toDate();
        checked.value = raw(QStringLiteral("VALOR"));
        checked.verdict = check(raw(QStringLiteral("XML")).toByteArray(), storedNote(raw));
        // Done before the row is stored, so that duplicate sentences are released note by note and
        // do not pile up over a large batch.
        pool.share(checked.verdict);
        switch (checked.verdict.state) {
        case NfeAuthenticityVerdict::State::Authentic:
            ++batch.authentic;
            break;
        case NfeAuthenticityVerdict::State::Problems:
            ++batch.problems;
            break;
        case NfeAuthenticityVerdict::State::NoXml:
            ++batch.noXml;
            break;
        }
        // The row is moved away here, so its verdict must be counted before this point.
        batch.rows.append(std::move(checked));
        const bool last = row + 1 == total;
        // The time is looked at only between notes, so a slow check delays the next call; the last
        // row reports whatever the time.
        if (progress && (last || sinceProgress.elapsed() >= progressIntervalMs)) {
            sinceProgress.restart();
            if (!progress(row + 1, total)) {
                // A refusal after the last row cancels nothing, as all the work is done: with 3
                // rows, false at done = 2 gives a cancelled batch of two rows, false at done = 3 a
                // complete one.
                batch.cancelled = !last;
                if (!last)
                    return batch;
            }
        }
    }
    return batch;
}
