#pragma once

// The notes the benchmarks work on, as the program meets them: rows of the portal's notes table on the
// private server (made by the server itself, so loading 100,000 takes seconds), read by the program's own
// search into its data module, shown by a grid set up as the main window sets it up. The floors read the
// same rows with the C library on a connection of their own. Needs the private server (scripts/bench starts
// it and sets the variables the test support reads).

#include "authenticity/AuthenticityColumn.h"
#include "components/core/Failure.h"
#include "components/grid/DataGrid.h"
#include "database/Connection.h"
#include "database/DataSet.h"
#include "database/DataSource.h"
#include "database/Field.h"
#include "database/Settings.h"
#include "database/Tdm.h"
#include "support/TestDatabase.h"
#include "workspace/KeyCheckColumn.h"
#include "workspace/NotesGridColumns.h"
#include "workspace/NotesSearch.h"

#include <QDate>

#include <cstdio>
#include <memory>
#include <mysql.h>
#include <string>
#include <vector>

namespace BenchNotes {

inline const QString company = QStringLiteral("11.111.111/0001-91");
inline const QDate firstDay(2025, 3, 1);

// The notes numbered first to last (each note's number, key and scattered values come from its number): those
// whose number is a multiple of othersPerNote + 1 are the company's, the others belong to one of 97 other
// companies, so with othersPerNote = 10 the table holds ten notes of other companies for each of the
// company's, all mixed in the order they were stored. Every note lies in the 15 days from `from` (one
// search's period) and has an XML document of xmlBytes. Keys, values, days and times are scattered (crc32 of
// the number), so sorts and groups have real work; about one note in ten is cancelled. Made by the server
// itself, so a hundred thousand take seconds.
inline void insertNotes(
    long long first, long long last, int xmlBytes, const QDate& from = firstDay, int othersPerNote = 0)
{
    const QString scatter = QStringLiteral("crc32(concat('%1', seq))");
    const QString owner = QStringLiteral("if(seq mod %1 = 0, '%2', concat(lpad(seq mod 97, 2, '0'), "
                                         "'.222.333/0001-', lpad(seq mod 89, 2, '0')))")
                              .arg(othersPerNote + 1)
                              .arg(company);
    TestDatabase::exec(
        QStringLiteral("insert into quelbor.DETALHE_NOTA (CNPJ, CHAVE, VALOR, TIPO, DATA, HORA, PROTOCOLO, "
                       "NUMERO, RECIBO, XML) "
                       "select %1, concat(lpad(%2, 10, '0'), lpad(%3, 10, '0'), lpad(%4, 10, '0'), "
                       "lpad(seq, 14, '0')), concat(%5 mod 100000, ',', lpad(%6 mod 100, 2, '0')), "
                       "if(%7 mod 10 = 0, 'CANCELADA', 'APROVADA'), date '%8' + interval (%9 mod 15) day, "
                       "sec_to_time(%10 mod 86400), lpad(%11, 15, '1'), seq, lpad(seq, 15, '2'), "
                       "concat('<nfeProc>', lpad(seq, 12, '0'), repeat('x', %12), '</nfeProc>') "
                       "from seq_%13_to_%14")
            .arg(owner, scatter.arg(QLatin1Char('a')), scatter.arg(QLatin1Char('b')),
                scatter.arg(QLatin1Char('c')), scatter.arg(QLatin1Char('v')), scatter.arg(QLatin1Char('w')),
                scatter.arg(QLatin1Char('t')), from.toString(Qt::ISODate), scatter.arg(QLatin1Char('d')))
            .arg(scatter.arg(QLatin1Char('h')), scatter.arg(QLatin1Char('p')))
            .arg(std::max(0, xmlBytes - 31))
            .arg(first)
            .arg(last));
}

// An empty portal, then count notes of the company alone (see insertNotes).
inline void load(int count, int xmlBytes, const QDate& from = firstDay)
{
    TestDatabase::resetPortal();
    insertNotes(1, count, xmlBytes, from);
}

// The main window's search over every note of the period.
inline NotesSearch::Input searchInput(const QDate& from = firstDay)
{
    NotesSearch::Input input;
    input.companyText = QStringLiteral("Empresa");
    input.companyKey = company;
    input.statusIndex = 2; // every note, authorized or cancelled
    input.initialDate = from;
    input.finalDate = from.addDays(14);
    return input;
}

// The search's own statement, its parameters written in as literals, for the floors.
inline QString literalSearch(const QDate& from = firstDay)
{
    QString sql = NotesSearch::filteredQuery(NotesSearch::statusWord(2), false);
    sql.replace(QStringLiteral(":CNPJ"), QStringLiteral("'%1'").arg(company));
    sql.replace(QStringLiteral(":DATAI"), QStringLiteral("'%1'").arg(from.toString(Qt::ISODate)));
    sql.replace(QStringLiteral(":DATAF"), QStringLiteral("'%1'").arg(from.addDays(14).toString(Qt::ISODate)));
    return sql;
}

// The program's data module with the search's result open, as the main window leaves it after "Pesquisar".
struct OpenSearch
{
    OpenSearch()
    {
        Settings::setCurrent(TestDatabase::appSettings());
        NotesSearch::prepare(*module.ClientDataSet, searchInput());
        module.ClientDataSet->open();
    }
    DataSet& result() { return *module.ClientDataSet; }

    Tdm module;
};

// The result's grid as the main window builds it: the key check and XML authenticity columns over the data
// module's source, the window's columns, shown at the window's size.
struct NotesGrid
{
    explicit NotesGrid(Tdm& module)
    {
        keyCheck.setSourceModel(module.DataSource);
        authenticity.setSourceModel(&keyCheck);
        grid.setModel(&authenticity);
        NotesGridColumns::addTo(grid);
        authenticity.followColumnOf(grid);
        grid.resize(900, 600);
        grid.show();
    }

    KeyCheckColumn keyCheck;
    AuthenticityColumn authenticity;
    DataGrid grid;
};

// A C-library connection of the floors' own, in the character set the program uses.
inline MYSQL* connectPlain()
{
    const ConnectionParams p = TestDatabase::appParams();
    MYSQL* handle = mysql_init(nullptr);
    mysql_optionsv(handle, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const QByteArray host = p.host.toUtf8(), user = p.user.toUtf8(), password = p.password.toUtf8();
    if (!mysql_real_connect(handle, host.constData(), user.constData(), password.constData(), "quelbor",
            static_cast<unsigned>(p.port), nullptr, 0)) {
        const QString error = QString::fromUtf8(mysql_error(handle));
        mysql_close(handle);
        throw Failure(error);
    }
    return handle;
}

struct PlainConnection
{
    PlainConnection()
        : handle(connectPlain())
    {
    }
    ~PlainConnection() { mysql_close(handle); }
    PlainConnection(const PlainConnection&) = delete;
    PlainConnection& operator=(const PlainConnection&) = delete;

    MYSQL* handle;
};

inline void plainQuery(MYSQL* handle, const QByteArray& sql)
{
    if (mysql_real_query(handle, sql.constData(), static_cast<unsigned long>(sql.size())) != 0)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
}

// A floor's result: every value of every row as the server sent it (a null as an empty text).
struct PlainResult
{
    std::vector<std::string> cells;
    std::vector<bool> nulls;
    unsigned columns = 0;
    size_t rows() const { return columns ? cells.size() / columns : 0; }
    const std::string& at(size_t row, unsigned column) const { return cells[row * columns + column]; }
    void clear()
    {
        cells.clear();
        cells.shrink_to_fit();
        nulls.clear();
        nulls.shrink_to_fit();
    }
};

// A value of the program's result as the server wrote it in a floor's rows.
inline QByteArray serverText(const Field& field)
{
    switch (field.dataType()) {
    case FieldType::Integer:
        return QByteArray::number(field.asInteger());
    case FieldType::Decimal:
        return QByteArray::number(field.asFloat(), 'f', field.size());
    case FieldType::Date:
        return field.asDate().toString(Qt::ISODate).toLatin1();
    case FieldType::DateTime:
        return field.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    case FieldType::String:
    case FieldType::Blob:
        return field.asBytes();
    }
    return {};
}

// Every row, every column: the same rows in the same order, the same nulls, the same values, the XML's
// bytes. The first difference is told on stderr under the program's name.
inline bool sameRows(DataSet& result, const PlainResult& plain, int expectedRows, const char* program)
{
    if (plain.columns != unsigned(result.fieldCount()) || plain.rows() != size_t(expectedRows))
        return false;
    size_t row = 0;
    for (result.first(); !result.eof(); result.next(), ++row) {
        if (row >= plain.rows())
            return false;
        for (unsigned column = 0; column < plain.columns; ++column) {
            const Field& field = result.field(int(column));
            const std::string& cell = plain.at(row, column);
            if (field.isNull() != bool(plain.nulls[row * plain.columns + column])
                || serverText(field) != QByteArray::fromRawData(cell.data(), qsizetype(cell.size()))) {
                std::fprintf(stderr, "%s: row %zu, %s: the program has \"%s\", the floor \"%s\"\n", program,
                    row, qPrintable(field.fieldName()), serverText(field).left(60).constData(),
                    cell.substr(0, 60).c_str());
                return false;
            }
        }
    }
    return row == plain.rows();
}

// The statement's rows read with the C library as they arrive (mysql_use_result), kept in plain strings.
inline void plainRead(MYSQL* handle, const QByteArray& sql, PlainResult& into)
{
    into.clear();
    plainQuery(handle, sql);
    MYSQL_RES* result = mysql_use_result(handle);
    if (!result)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
    into.columns = mysql_num_fields(result);
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned int c = 0; c < into.columns; ++c) {
            into.cells.emplace_back(row[c] ? row[c] : "", lengths[c]);
            into.nulls.push_back(!row[c]);
        }
    }
    const bool failed = mysql_errno(handle) != 0;
    mysql_free_result(result);
    if (failed)
        throw Failure(QString::fromUtf8(mysql_error(handle)));
}

// A statement of the program's with its named parameters written in as quoted literals.
inline QByteArray withLiterals(QString sql, const std::vector<std::pair<QString, QString>>& values)
{
    for (const auto& [name, value] : values)
        sql.replace(QLatin1Char(':') + name, QStringLiteral("'%1'").arg(value));
    return sql.toUtf8();
}

}
