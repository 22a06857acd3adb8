#pragma once

#include <QVariant>

#include <vector>

// A table model that can hand over a whole column of raw values at once. The grid reads a column this way
// when it filters, sorts or groups by it: a model index and a call through the model for every cell cost
// several times what copying the value does.
class RawColumnSource
{
public:
    virtual ~RawColumnSource() = default;

    // Replaces values with the column's values under role, one per row in row order, as data() would give
    // them. False, values untouched, when the column or role cannot be read this way.
    virtual bool rawColumn(int column, int role, std::vector<QVariant>& values) const = 0;

protected:
    RawColumnSource() = default;
    RawColumnSource(const RawColumnSource&) = default;
    RawColumnSource& operator=(const RawColumnSource&) = default;
};
