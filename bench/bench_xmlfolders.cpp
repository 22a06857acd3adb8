// Saving the XML of a notes search into month folders with no pause between notes, against a plain loop that
// writes the same files into the same folders with the same durability (a temporary file, synced, renamed).
// Both start from an empty target folder; the two folder trees must hold the same files with the same bytes.
// Needs the private server (scripts/bench starts it).

#include "BenchNotes.h"
#include "BenchTable.h"
#include "components/core/Failure.h"
#include "database/DataSet.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "nfe/NoteFiles.h"
#include "support/TestDatabase.h"
#include "workspace/NotesSearch.h"
#include "workspace/XmlFolderSaver.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Two months, so the notes go to two folders.
const QDate firstDay(2025, 2, 20);

// One file for the floor to write. Its folder and name are already std::string, so the timed loop
// spends nothing on converting them.
struct PlainNote
{
    std::string folder;
    std::string name;
    QByteArray xml; // shares the result's bytes
};

// The notes the saver writes, read from the result before the floor's clock starts.
std::vector<PlainNote> plainNotes(DataSet& result)
{
    std::vector<PlainNote> notes;
    for (result.first(); !result.eof(); result.next()) {
        // The filter has to pick the same notes as the saver. One note more or less makes the
        // trees differ and the benchmark fail.
        if (result.fieldByName(QStringLiteral("TIPO")).asString() != QLatin1String("APROVADA"))
            continue;
        // sameTrees compares relative paths as well as bytes, so folder and file name must come
        // out exactly as the saver spells them.
        notes.push_back(
            { NoteFiles::monthFolderName(result.fieldByName(QStringLiteral("DATA")).asDate()).toStdString(),
                (result.fieldByName(QStringLiteral("CHAVE")).asString() + QStringLiteral("-Nfe.xml"))
                    .toStdString(),
                result.fieldByName(QStringLiteral("XML")).asBytes() });
    }
    return notes;
}

// Writes the notes one after another. The folder is looked up only when it differs from the
// previous note's, so notes in date order cost one stat per month. Mixed months would still be
// written correctly, with more lookups.
void plainWrite(const std::string& target, const std::vector<PlainNote>& notes)
{
    std::string lastFolder;
    for (const PlainNote& note : notes) {
        const std::string folder = target + '/' + note.folder;
        if (folder != lastFolder) {
            struct stat info;
            if (::stat(folder.c_str(), &info) != 0)
                ::mkdir(folder.c_str(), 0755);
            lastFolder = folder;
        }
        const std::string path = folder + '/' + note.name;
        // The temporary file sits in the same folder as the final one, so the rename stays within
        // one file system and replaces the name in one step.
        const std::string temporary = path + ".tmp";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // The order of this chain matters: the data is synced before the rename, so the final name
        // does not appear ahead of its bytes. A short write counts as a failure because the count
        // must equal the full size.
        if (fd < 0 || ::write(fd, note.xml.constData(), size_t(note.xml.size())) != note.xml.size()
            || ::fdatasync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
            std::perror(path.c_str());
            std::exit(2);
        }
    }
}

// Every file under the folder, by its path inside it.
QStringList filesUnder(const QString& folder)
{
    QStringList files;
    // Hidden files are listed too, so a leftover of either side shows up as a difference between
    // the trees.
    QDirIterator found(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (found.hasNext())
        files << QDir(folder).relativeFilePath(found.next());
    // QDirIterator promises no order, and sameTrees compares the two lists position by position.
    files.sort();
    return files;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool sameTrees(const QString& one, const QString& other)
{
    const QStringList files = filesUnder(one);
    // An empty tree fails, so two runs that wrote nothing cannot pass as equal. Once the lists
    // match, each path in the loop exists on both sides.
    if (files.isEmpty() || files != filesUnder(other))
        return false;
    for (const QString& file : files) {
        if (fileBytes(one + u'/' + file) != fileBytes(other + u'/' + file))
            return false;
    }
    return true;
}

void emptyFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!TestDatabase::available()) {
        std::fprintf(stderr, "bench_xmlfolders: needs the private server; run scripts/bench\n");
        return 1;
    }
    const int count = BenchTable::quick() ? 2000 : 20000;
    const QString base = qEnvironmentVariable("QUELBOR_BENCH_DIR", QDir::currentPath());
    // The folder's place decides which disk is measured. QTemporaryDir deletes it with its
    // contents when main returns.
    QTemporaryDir folder(base + QStringLiteral("/xml-XXXXXX"));
    if (!folder.isValid()) {
        std::fprintf(stderr, "bench_xmlfolders: cannot create a folder under %s\n", qPrintable(base));
        return 1;
    }
    try {
        BenchNotes::load(count, 10 * 1024, firstDay);
        Settings::setCurrent(TestDatabase::appSettings());
        Tdm module;
        DataSet& result = *module.ClientDataSet;
        // The search is given the same first day as the load above, so that its period fits the
        // loaded notes.
        NotesSearch::prepare(result, BenchNotes::searchInput(firstDay));
        result.open();
        const std::vector<PlainNote> notes = plainNotes(result);

        const QString programFolder = folder.filePath(QStringLiteral("programa"));
        const QString floorFolder = folder.filePath(QStringLiteral("simples"));
        const BenchTable::Medians medians = BenchTable::alternate(
            [&] {
                // Deleting the previous run's files and flushing that to disk happen outside
                // elapsedMs, so no run pays for the one before it. The floor does the same.
                emptyFolder(programFolder);
                ::sync();
                return BenchTable::elapsedMs([&] { XmlFolderSaver(result, programFolder, 0).run(); });
            },
            [&] {
                emptyFolder(floorFolder);
                ::sync();
                return BenchTable::elapsedMs([&] { plainWrite(floorFolder.toStdString(), notes); });
            });
        const QString measure
            = QStringLiteral("XML into month folders, pause 0, %1 notes").arg(BenchTable::rowsText(count));
        // Each run empties its folder first, so the trees compared here are those of the last run
        // on each side.
        const BenchTable::Output output = BenchTable::compared(
            measure, QStringLiteral("folder trees"), sameTrees(programFolder, floorFolder));
        std::fprintf(
            stderr, "(%s: %lld files)\n", qPrintable(measure), qlonglong(filesUnder(programFolder).size()));
        const bool ok = BenchTable::ratioRow(measure, medians, 1.5, true, output);
        return ok ? 0 : 1;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "bench_xmlfolders: %s\n", failure.what());
        return 1;
    }
}
