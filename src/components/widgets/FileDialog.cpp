/*
 * Opens Qt's file and folder dialogs, or hands back an answer queued beforehand. Save and open
 * requests share one path that differs only in accept mode and file mode; folder requests take the
 * same steps on their own. Each call first records what was asked, then takes the oldest queued
 * answer, and builds a dialog only when the queue is empty. The queue and the records are one
 * process-wide state, so answers go out in call order whichever kind of dialog asks.
 */
#include "components/widgets/FileDialog.h"

#include "components/widgets/FileDialogDates.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QQueue>

namespace {
struct TestState
{
    QQueue<QString> answers;
    FileDialog::SaveRequest lastSave;
    QString lastDirectory;
};

TestState& state()
{
    static TestState s;
    return s;
}
}

// Works on pairs: a description that already has an opening parenthesis is kept and its pattern
// dropped, otherwise the pattern is appended. A last part without a partner is left out, so
// "Text|*.txt|All" gives "Text (*.txt)".
QString FileDialog::toQtFilter(const QString& pairedFilter)
{
    const QStringList parts = pairedFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        filters << (description.contains(QLatin1Char('('))
                ? description
                : QStringLiteral("%1 (%2)").arg(description, pattern));
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {
QString runFileDialog(QWidget* parent, const FileDialog::SaveRequest& request, QFileDialog::AcceptMode mode)
{
    // Open requests are recorded here too, so the last save or open request replaces the one
    // before.
    state().lastSave = request;
    if (!state().answers.isEmpty())
        return state().answers.dequeue();

    QFileDialog dialog(parent, request.title, request.directory, FileDialog::toQtFilter(request.filter));
    FileDialog::speakTheProgramsLocale(dialog);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog returns an existing name without asking, so a question before overwriting is up
    // to the caller.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
}

QString FileDialog::getSaveFileName(QWidget* parent, const SaveRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptSave);
}

QString FileDialog::getOpenFileName(QWidget* parent, const SaveRequest& request)
{
    return runFileDialog(parent, request, QFileDialog::AcceptOpen);
}

QString FileDialog::getExistingDirectory(QWidget* parent, const QString& title, const QString& directory)
{
    state().lastDirectory = directory;
    if (!state().answers.isEmpty())
        return state().answers.dequeue();
    QFileDialog dialog(parent, title, directory);
    speakTheProgramsLocale(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void FileDialog::speakTheProgramsLocale(QFileDialog& dialog)
{
    // Only Qt's own dialog has a listing to dress; a platform's native one speaks the workstation's locale.
    dialog.setProxyModel(new FileDialogDates(&dialog));
}

void FileDialog::queueAnswer(const QString& answer)
{
    state().answers.enqueue(answer);
}
void FileDialog::clearAnswers()
{
    state().answers.clear();
}
FileDialog::SaveRequest FileDialog::lastSaveRequest()
{
    return state().lastSave;
}
QString FileDialog::lastDirectoryRequest()
{
    return state().lastDirectory;
}
