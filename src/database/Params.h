#pragma once

#include "database/Param.h"

#include <QStringList>
#include <memory>
#include <vector>

// The parameters of a statement, one per distinct name (names compare case-insensitively), in the order the
// names first appear. A Param& stays valid for as long as a parameter of its name remains in the list.
class Params
{
public:
    int count() const { return int(m_items.size()); }
    Param& operator[](int index) { return *m_items.at(index); }
    const Param& operator[](int index) const { return *m_items.at(index); }

    Param* findParam(const QString& name);
    const Param* findParam(const QString& name) const;
    int indexOf(const QString& name) const; // -1 when absent
    Param& paramByName(const QString& name); // throws DbError "Parâmetro 'X' não encontrado"

    // Rebuilds the list for these marker names (repeats allowed), keeping the value and type of every
    // parameter whose name is still used.
    void rebuild(const QStringList& names);

private:
    std::vector<std::unique_ptr<Param>> m_items;
};
