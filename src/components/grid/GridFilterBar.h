#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

// The band under a DataGrid's rows while it has a filter: a button that clears the filter, a check box that
// switches it off and on, the filter in words, and a button that opens the filter builder.
class GridFilterBar : public QWidget
{
    Q_OBJECT

public:
    explicit GridFilterBar(QWidget* parent = nullptr);

    // Shows the filter's words ("<Filter is Empty>" for none) and whether it is on; the button texts are
    // fetched again too, so texts installed meanwhile show.
    void showFilter(const QString& text, bool enabled);
    QString text() const;

signals:
    void clearClicked();
    void enabledToggled(bool enabled);
    void builderClicked();

private:
    QToolButton* m_clear;
    QCheckBox* m_enabled;
    QLabel* m_text;
    QToolButton* m_builder;
};
