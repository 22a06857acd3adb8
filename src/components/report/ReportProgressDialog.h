#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// Shown while a report's pages are prepared: the page being prepared, the rows placed so far and Cancel.
class ReportProgressDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportProgressDialog(QWidget* parent = nullptr);

    void setProgress(int page, int rowsDone, int rowCount);
    // Any other long run's progress: what it is doing, and how far along.
    void setProgressText(const QString& text, int done, int count);
    // For a run whose line names things of any length: the line wraps at this width, keeping room for
    // `lines` lines, so the window does not widen or jump as the run goes on.
    void setWrappedLine(int width, int lines);
    bool cancelled() const { return m_cancelled; }
    QPushButton* cancelButton() const { return m_cancel; }

protected:
    void reject() override; // Esc and the window's close button cancel as the button does

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    bool m_cancelled = false;
};
