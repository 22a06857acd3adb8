#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

// Every file and folder dialog goes through here, so tests can answer them without a window.
class FileDialog
{
public:
    struct SaveRequest
    {
        QString title;
        QString filter; // in the "Description|pattern|Description|pattern" form the windows keep
        QString defaultSuffix; // added to a name typed without an extension; empty for none
        QString directory;
        QString fileName; // proposed name
    };

    // The chosen file name, or an empty text when the user cancelled.
    static QString getSaveFileName(QWidget* parent, const SaveRequest& request);
    // The chosen existing file, or an empty text when the user cancelled.
    static QString getOpenFileName(QWidget* parent, const SaveRequest& request);
    // The chosen folder, or an empty text when the user cancelled.
    static QString getExistingDirectory(QWidget* parent, const QString& title, const QString& directory);

    // "Desc (*.x)|*.x|Other|*.y" becomes Qt's "Desc (*.x);;Other (*.y)".
    static QString toQtFilter(const QString& pairedFilter);
    // Dresses a dialog the program opens: its dates of change in the program's locale.
    static void speakTheProgramsLocale(QFileDialog& dialog);

    // Test seam: while answers are queued, no dialog is shown and the next answer is returned instead
    // (an empty answer is a cancel). The last request stays readable.
    static void queueAnswer(const QString& answer);
    static void clearAnswers();
    static SaveRequest lastSaveRequest();
    static QString lastDirectoryRequest();
};
