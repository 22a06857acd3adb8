#pragma once

#include "components/report/ReportWriters.h"

#include <QDialog>

class QComboBox;
class QRadioButton;
class QSpinBox;

// Asks the format of a report file and its pages.
class ReportSaveDialog : public QDialog
{
    Q_OBJECT

public:
    ReportSaveDialog(int pageCount, int currentPage, QWidget* parent = nullptr);

    ReportWriters::Format format() const;
    void setFormat(ReportWriters::Format format);
    int firstPage() const; // 0-based
    int lastPage() const;
    void setRange(int first, int last); // 0-based; chooses the range over all pages

private:
    int m_pageCount;
    QComboBox* m_format;
    QRadioButton* m_all;
    QRadioButton* m_range;
    QSpinBox* m_from;
    QSpinBox* m_to;
};
