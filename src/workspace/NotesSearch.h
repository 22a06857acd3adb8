#pragma once

#include <QDate>
#include <QString>

class DataSet;

// The notes search of the main window, apart from its widgets: the checks of its inputs, the query it sends
// and the binding of its values. Every outside value reaches the server as a bound parameter.
class NotesSearch
{
public:
    struct Input
    {
        QString companyText; // what the company box shows; empty means no company chosen
        QString companyKey; // the chosen company's CNP_EMPRESA
        int statusIndex = 0; // 0 AUTORIZADAS, 1 CANCELADAS, anything else TODAS
        QString number; // optional note number, digits
        QDate initialDate; // invalid or the day zero: not given
        QDate finalDate;
    };

    enum class Check { Passed, NoCompany, NoInitialDate, NoFinalDate, FinalBeforeInitial, RangeTooLong };

    static constexpr int maxRangeDays = 15;

    static Check check(const Input& input);
    static QString statusWord(int statusIndex); // "APROVADA", "CANCELADA" or "TODAS"
    static QString baseQuery();
    static QString filteredQuery(const QString& statusWord, bool byNumber);

    // Sets the result's command text and binds every value. A number that is not a whole number fails with
    // a Failure before anything reaches the server.
    static void prepare(DataSet& result, const Input& input);

    // The date edits' "no date" value.
    static bool isDayZero(const QDate& date) { return !date.isValid() || date == QDate(1899, 12, 30); }
};
