#pragma once

#include "components/core/Failure.h"

// A failure of the database layer. Server and client-library failures carry their own text unchanged, and
// their error number (0 for the program's own failures), by which a caller tells a lost session from a
// refused statement.
class DbError : public Failure
{
public:
    explicit DbError(QString message, unsigned int code = 0)
        : Failure(std::move(message))
        , m_code(code)
    {
    }
    unsigned int code() const noexcept { return m_code; }

private:
    unsigned int m_code = 0;
};
