#include "danfe/DanfeBatch.h"

#include "components/core/Failure.h"
#include "components/report/ReportWriters.h"
#include "danfe/DanfeView.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>

DanfeBatch::Result DanfeBatch::write(const QString& path, int count, const std::function<Note(int)>& noteAt,
    const std::function<bool(int done)>& goOn)
{
    Result result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw Failure(file.errorString());
    // The writer and its painter start with the first note that goes in: its page size is the first page's.
    std::unique_ptr<QPdfWriter> writer;
    std::unique_ptr<QPainter> painter;
    for (int i = 0; i < count; ++i) {
        if (!goOn(i)) {
            result.cancelled = true;
            break;
        }
        const Note note = noteAt(i);
        if (note.cancelled) {
            result.skipped.append({ note.key, QStringLiteral("nota cancelada") });
            continue;
        }
        if (note.xml.isEmpty()) {
            result.skipped.append({ note.key, QStringLiteral("sem XML armazenado") });
            continue;
        }
        const DanfeView::Built built = DanfeView::build(note.xml, false);
        if (!built.document) {
            result.skipped.append({ note.key, built.failure });
            continue;
        }
        if (!writer) {
            writer = std::make_unique<QPdfWriter>(&file);
            writer->setTitle(QStringLiteral("DANFE"));
            writer->setCreator(QStringLiteral("Quelbor"));
            writer->setPageLayout(ReportWriters::pdfPageLayout(*built.document));
            writer->setResolution(96);
            painter = std::make_unique<QPainter>(writer.get());
        }
        ReportWriters::appendPdfPages(*writer, *painter, *built.document, result.written > 0);
        ++result.written;
    }
    if (!result.cancelled && !goOn(count))
        result.cancelled = true;
    if (painter)
        painter->end();
    painter.reset();
    writer.reset();
    if (result.cancelled || result.written == 0) {
        file.cancelWriting();
        return result;
    }
    // commit() does not notice when the flush of its last buffered bytes fails (a disk full just at the end)
    // and would put a truncated PDF under the name: the flush is checked first.
    if (!file.flush() || !file.commit())
        throw Failure(file.errorString());
    return result;
}
