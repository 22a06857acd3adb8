#pragma once

#include "components/widgets/ButtonEdit.h"

#include <QDate>

class QCalendarWidget;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// A date field: a text box plus a button that drops down a calendar. Dates show in the locale's short format,
// always with four year digits (dd/MM/yyyy in pt_BR). A date word (DateWords) typed in place of a date
// becomes that date when the focus leaves the box or Enter is pressed.
class DateEdit : public ButtonEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The day zero of the calendar, which stands for "no date".
    static QDate nullDate() { return QDate(1899, 12, 30); }
    // The format dates are shown and read in.
    static QString displayFormat();

    // The calendar day the text shows; an empty or invalid text reads as today.
    QDate date() const;
    // Shows the date; an invalid date empties the text.
    void setDate(const QDate& date);
    // Whether the text shows the day zero.
    bool isNullDate() const;
    // Whether the text, as it stands, is a date (or a date word); an empty text is not.
    bool hasValidText() const;

    QString text() const;
    void setText(const QString& text);

    // When on, leaving the field with a text that is neither empty nor a date shows the "Invalid Date" error
    // and puts the focus back into the field.
    bool checkOnExit() const { return m_checkOnExit; }
    void setCheckOnExit(bool check) { m_checkOnExit = check; }

    // The title shown on top of the calendar.
    QString dialogTitle() const { return m_dialogTitle; }
    void setDialogTitle(const QString& title);

    bool isCalendarShown() const;

public slots:
    void showCalendar();
    void hideCalendar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDate textDate() const;
    void convertWord();
    void checkText();
    void buildCalendar();
    void chooseFromCalendar(const QDate& date);
    void clearFromCalendar();

    QFrame* m_popup = nullptr;
    QLabel* m_title = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QString m_dialogTitle;
    bool m_checkOnExit = false;
    bool m_checkPending = false;
};
