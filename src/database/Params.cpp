/*
 * Looks parameters up by name with a linear, case-insensitive search, and carries them over when
 * the statement text changes.
 */
#include "database/Params.h"

#include "database/DbError.h"

#include <algorithm>

int Params::indexOf(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

Param* Params::findParam(const QString& name)
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : m_items[index].get();
}

const Param* Params::findParam(const QString& name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : m_items[index].get();
}

Param& Params::paramByName(const QString& name)
{
    if (Param* param = findParam(name))
        return *param;
    throw DbError(QStringLiteral("Parâmetro '%1' não encontrado").arg(name));
}

void Params::rebuild(const QStringList& names)
{
    std::vector<std::unique_ptr<Param>> old = std::move(m_items);
    m_items.clear();
    for (const QString& name : names) {
        if (indexOf(name) >= 0)
            continue;
        // With old parameters A and B and markers b, C, B: B is moved over and renamed b, C is
        // created, the last B is skipped as a repeat, and A is destroyed with old.
        auto kept = std::find_if(old.begin(), old.end(), [&](const std::unique_ptr<Param>& p) {
            // Entries already moved out stay in old as null pointers, so p is tested before its
            // name is read.
            return p && p->name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (kept == old.end()) {
            m_items.push_back(std::make_unique<Param>(name));
        } else {
            (*kept)->m_name = name;
            // Moving the pointer leaves the Param at its address, which keeps references held by
            // callers valid.
            m_items.push_back(std::move(*kept));
        }
    }
}
