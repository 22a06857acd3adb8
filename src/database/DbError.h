#pragma once

#include "components/core/Failure.h"

// A failure of the database layer. Server and client-library failures carry their own text unchanged.
class DbError : public Failure
{
public:
    using Failure::Failure;
};
