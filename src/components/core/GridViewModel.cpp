/*
 * Turns a source model into the lines of a grid: rows filtered, sorted, and gathered under group
 * lines that open and close. arrange() does it in stages, from source rows to m_sorted (rows in
 * view order), to m_nodes (groups as ranges of positions in m_sorted), to m_lines (what is on
 * view). An entry of m_lines is a position in m_sorted when it is 0 or more, and group node n when
 * it is -(n + 1). Column values, texts and ranks are cached per source column and must be dropped
 * before a rebuild that follows a source change. While suspended, changes only leave pending
 * flags, which setSuspended(false) settles.
 */
#include "components/core/GridViewModel.h"

#include "components/core/ComponentTexts.h"
#include "components/core/FilterEvaluator.h"
#include "components/core/GridValue.h"
#include "components/core/NumberFormat.h"
#include "components/core/RawColumnSource.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <numeric>

GridViewModel::GridViewModel(QObject* parent)
    : QAbstractTableModel(parent)
{
    // Digits compare as characters, so "10" sorts before "9". The shortcut for digit-only texts in
    // ensureRank() depends on this setting.
    m_collator.setNumericMode(false);
}

GridViewModel::~GridViewModel() = default;

// The old model is disconnected first, so its later signals cannot disturb the view. Columns are
// resolved before the rebuild because sorting and grouping look up their source columns. With a
// null model there are no rows.
void GridViewModel::setSourceModel(QAbstractItemModel* model)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = model;
    connectSource();
    resolveColumns();
    invalidateCaches();
    rebuild(ResetReason::SourceReplaced);
}

// Caches are indexed by source row and column, so every structural signal leads to the same full
// refresh instead of patching. A plain dataChanged takes a lighter path, as rows and columns keep
// their places.
void GridViewModel::connectSource()
{
    if (!m_source)
        return;
    const auto changed = [this] { sourceChanged(); };
    connect(m_source, &QAbstractItemModel::modelReset, this, changed);
    connect(m_source, &QAbstractItemModel::rowsInserted, this, changed);
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_source, &QAbstractItemModel::rowsMoved, this, changed);
    connect(m_source, &QAbstractItemModel::columnsInserted, this, changed);
    connect(m_source, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(m_source, &QAbstractItemModel::columnsMoved, this, changed);
    connect(m_source, &QAbstractItemModel::layoutChanged, this, changed);
    connect(m_source, &QAbstractItemModel::headerDataChanged, this, changed);
    connect(m_source, &QAbstractItemModel::dataChanged, this, [this] { sourceDataChanged(); });
    // A source that is destroyed counts as replaced, so receivers of linesReset() get the same
    // reason as for a new model.
    connect(m_source, &QObject::destroyed, this, [this] {
        invalidateCaches();
        rebuild(ResetReason::SourceReplaced);
    });
}

// Filters, sorting and grouping read their values through this role, so cached values and the
// ranks made from them are void once it changes.
void GridViewModel::setRawValueRole(int role)
{
    if (role == m_rawValueRole)
        return;
    m_rawValueRole = role;
    invalidateCaches();
    rebuild();
}

// Caches go at once even while suspended, as the rows and columns they are indexed by may have
// moved. Resolving the columns waits for setSuspended(false).
void GridViewModel::sourceChanged()
{
    invalidateCaches();
    if (m_suspended) {
        m_pendingRebuild = m_pendingSourceReplaced = true;
        return;
    }
    resolveColumns();
    rebuild(ResetReason::SourceReplaced);
}

void GridViewModel::sourceDataChanged()
{
    invalidateCaches();
    // With a sort, a group or an active filter, a changed value can move its row or hide it, which
    // takes a rebuild. Otherwise a repaint is enough.
    const bool arranged = !m_sortKeys.isEmpty() || !m_groupKeys.isEmpty() || filterActive();
    if (m_suspended) {
        (arranged ? m_pendingRebuild : m_pendingRepaint) = true;
        return;
    }
    if (arranged) {
        rebuild();
    } else if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

// Calls do not nest: a second true is ignored and a single false resumes.
void GridViewModel::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    // The flag must change before the rebuild below, since rebuild() returns early while it is
    // set.
    m_suspended = suspended;
    if (suspended)
        return;
    // A rebuild resets the whole model and so covers a pending repaint too.
    if (m_pendingRebuild) {
        resolveColumns();
        rebuild(m_pendingSourceReplaced ? ResetReason::SourceReplaced : ResetReason::Rearranged);
    } else if (m_pendingRepaint && rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
    m_pendingRebuild = m_pendingRepaint = m_pendingSourceReplaced = false;
}

// The reference stays good as more columns are added, because each GridColumn is an object of its
// own and only the pointers move. m_columns and m_sourceColumns grow together and share their
// indexes; a field the source lacks gets -1.
GridColumn& GridViewModel::addColumn(const QString& caption, const QString& fieldName, int designWidth)
{
    const int column = gridColumnCount();
    beginInsertColumns(QModelIndex(), column, column);
    m_columns.push_back(std::make_unique<GridColumn>(caption, fieldName, designWidth));
    m_sourceColumns.push_back(sourceColumnOfField(fieldName));
    endInsertColumns();
    return *m_columns.back();
}

void GridViewModel::resolveColumns()
{
    m_sourceColumnOfField.clear();
    if (m_source) {
        // The first of two fields of one name wins, as a lookup by name finds the first.
        for (int c = m_source->columnCount() - 1; c >= 0; --c) {
            const QString name
                = m_source->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toLower();
            // Insert overwrites: with headers "Id", "Name", "ID" the key "id" first gets 2 and
            // then 0.
            m_sourceColumnOfField.insert(name, c);
        }
    }
    for (size_t i = 0; i < m_columns.size(); ++i)
        m_sourceColumns[i] = sourceColumnOfField(m_columns[i]->fieldName());
}

// Gives a grid column, not a source column; the two numberings are independent.
int GridViewModel::columnOfField(const QString& fieldName) const
{
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Also finds source fields that no grid column shows, so a filter may use them. An unknown field
// gives -1.
int GridViewModel::sourceColumnOfField(const QString& fieldName) const
{
    return m_sourceColumnOfField.value(fieldName.toLower(), -1);
}

int GridViewModel::sourceColumn(int gridColumn) const
{
    return gridColumn >= 0 && gridColumn < int(m_sourceColumns.size()) ? m_sourceColumns[gridColumn] : -1;
}

QString GridViewModel::captionOfField(const QString& fieldName) const
{
    const int column = columnOfField(fieldName);
    return column >= 0 ? m_columns[column]->caption() : fieldName;
}

int GridViewModel::sourceRows() const
{
    return m_source ? m_source->rowCount() : 0;
}

// References and pointers into the caches, such as the result of displayTexts(), die here. An
// empty m_cache is also what tells cacheOf() to take the sizes anew.
void GridViewModel::invalidateCaches()
{
    m_cache.clear();
    m_cachedRows = 0;
}

namespace {
// A number's bits turned so that unsigned order is the numbers' order (zero and minus zero alike).
std::uint64_t orderedBits(double number)
{
    // Minus zero has its sign bit set and would sort apart from zero, so both become 0.0.
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(number == 0 ? 0.0 : number);
    // Negative numbers have all bits flipped, since a larger magnitude must sort lower; the others
    // get the top bit set to stand above them. The leading hex digits of -2, -1 and 1 go from
    // C000, BFF0 and 3FF0 to 3FFF, 400F and BFF0, which is ascending.
    return (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Orders (key, row) pairs by key with a radix sort, a byte at a time: a column's numbers or dates are ranked
// in a few linear passes instead of a comparison sort, and a byte all keys share (the high bytes of dates,
// say) costs one counting pass and no move.
void sortByKey(std::vector<std::pair<std::uint64_t, int>>& items)
{
    std::vector<std::pair<std::uint64_t, int>> moved(items.size());
    for (int shift = 0; shift < 64; shift += 8) {
        // Counts are stored one slot up so that the running sum leaves in counts[b] the place
        // where byte b starts. For the bytes 2, 0, 2 the sums are 0, 1, 1, 3: byte 0 starts at 0
        // and byte 2 at 1.
        std::array<size_t, 257> counts {};
        for (const auto& item : items)
            ++counts[((item.first >> shift) & 0xff) + 1];
        // One bucket holding all items means they share this byte. An empty list also leaves here.
        if (std::find(counts.begin(), counts.end(), items.size()) != counts.end())
            continue;
        std::partial_sum(counts.begin(), counts.end(), counts.begin());
        // Items are placed in their present order, so each pass is stable. The result depends on
        // it: the order by lower bytes must survive the passes over the higher ones.
        for (const auto& item : items)
            moved[counts[(item.first >> shift) & 0xff]++] = item;
        items.swap(moved);
    }
}
}

// The cache gets its full number of columns on first use and is not resized until it is
// invalidated. arrange() relies on that, as it holds pointers into several columns while others
// are still loading. The column must exist, or at() throws.
GridViewModel::ColumnCache& GridViewModel::cacheOf(int sourceColumn)
{
    if (m_cache.empty()) {
        m_cache.resize(m_source ? std::max(0, m_source->columnCount()) : 0);
        // Fixed together with the cache, so all vectors of a column have one length even if they
        // are filled at different times.
        m_cachedRows = sourceRows();
    }
    return m_cache.at(sourceColumn);
}

GridViewModel::ColumnCache& GridViewModel::ensureRaw(int sourceColumn)
{
    ColumnCache& cache = cacheOf(sourceColumn);
    if (!cache.hasRaw) {
        // A source that also implements RawColumnSource can hand over a whole column in one call.
        // If it declines, or returns a number of rows other than m_cachedRows, the column is read
        // cell by cell.
        const auto* whole = dynamic_cast<const RawColumnSource*>(m_source.data());
        if (!whole || !whole->rawColumn(sourceColumn, m_rawValueRole, cache.raw)
            || cache.raw.size() != size_t(m_cachedRows)) {
            cache.raw.resize(m_cachedRows);
            for (int row = 0; row < m_cachedRows; ++row)
                cache.raw[row] = m_source->data(m_source->index(row, sourceColumn), m_rawValueRole);
        }
        // Kinds are worked out once here, as ranking, filtering and columnType() all read them.
        cache.kinds.resize(m_cachedRows);
        for (int row = 0; row < m_cachedRows; ++row)
            cache.kinds[row] = GridValue::kindOf(cache.raw[row]);
        cache.hasRaw = true;
    }
    return cache;
}

// Loaded apart from the raw values, because ranking a column for a sort needs no display texts.
GridViewModel::ColumnCache& GridViewModel::ensureDisplay(int sourceColumn)
{
    ColumnCache& cache = cacheOf(sourceColumn);
    if (!cache.hasDisplay) {
        cache.display.resize(m_cachedRows);
        const auto* whole = dynamic_cast<const RawColumnSource*>(m_source.data());
        std::vector<QVariant> texts;
        if (whole && whole->rawColumn(sourceColumn, Qt::DisplayRole, texts)
            && texts.size() == size_t(m_cachedRows)) {
            for (int row = 0; row < m_cachedRows; ++row)
                cache.display[row] = texts[row].toString();
        } else {
            for (int row = 0; row < m_cachedRows; ++row)
                cache.display[row]
                    = m_source->data(m_source->index(row, sourceColumn), Qt::DisplayRole).toString();
        }
        cache.hasDisplay = true;
    }
    return cache;
}

// Each row gets the dense rank of its value in the column: equal values share a rank, nulls have the lowest,
// then truth values, numbers, dates and texts. Sorting and grouping then compare plain integers.
GridViewModel::ColumnCache& GridViewModel::ensureRank(int sourceColumn)
{
    // Ranks are made from the raw values, so those must be loaded first. In a column holding null,
    // 5, 3 and "a", the ranks come out as 0, 2, 1 and 3.
    ColumnCache& cache = ensureRaw(sourceColumn);
    if (cache.hasRank)
        return cache;

    // Rows by kind; numbers, dates and truth values are ranked by their number within their kind.
    constexpr int kinds = int(GridValue::Kind::Text) + 1;
    std::vector<std::vector<int>> rowsOf(kinds);
    // Indexed by source row, unlike texts, where texts[i] belongs to the row textRows[i].
    std::vector<double> numbers(m_cachedRows, 0);
    std::vector<QString> texts;
    std::vector<int> textRows;
    for (int row = 0; row < m_cachedRows; ++row) {
        const QVariant& value = cache.raw[row];
        const GridValue::Kind kind = cache.kinds[row];
        if (kind == GridValue::Kind::Text) {
            textRows.push_back(row);
            texts.push_back(GridValue::textOf(value));
        } else {
            // Nulls keep the number 0 and so end up sharing one rank.
            if (kind != GridValue::Kind::Null)
                numbers[row] = GridValue::numberOf(value);
            rowsOf[int(kind)].push_back(row);
        }
    }

    cache.rank.assign(m_cachedRows, 0);
    int next = 0; // the first rank of the next kind
    for (int kind = 0; kind < int(GridValue::Kind::Text); ++kind) {
        std::vector<int>& rows = rowsOf[kind];
        if (rows.empty())
            continue;
        // Each number beside its row: the sort then reads memory in order instead of jumping through rows.
        std::vector<std::pair<std::uint64_t, int>> byNumber;
        byNumber.reserve(rows.size());
        for (const int row : rows)
            byNumber.emplace_back(orderedBits(numbers[row]), row);
        sortByKey(byNumber);
        int rank = next;
        for (size_t i = 0; i < byNumber.size(); ++i) {
            // The converted keys are compared, not the doubles, so equality here agrees with the
            // order the sort used.
            if (i > 0 && byNumber[i - 1].first != byNumber[i].first)
                ++rank;
            cache.rank[byNumber[i].second] = rank;
        }
        // The next kind starts right after the last rank given, which leaves no gaps. A kind
        // without rows uses up no rank.
        next = rank + 1;
    }

    if (!textRows.empty()) {
        // Equal texts first, by a plain comparison (cheap); the collation then orders the distinct ones only.
        std::vector<int> order(texts.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) { return texts[a] < texts[b]; });
        std::vector<int> distinctOf(texts.size());
        std::vector<int> distinct; // index into texts of each distinct text, in plain order
        bool digitsOnly = true;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i == 0 || texts[order[i - 1]] != texts[order[i]]) {
                distinct.push_back(order[i]);
                // Once one text has another character the test is over for the column. An empty
                // text passes, and comes first in plain order.
                if (digitsOnly) {
                    for (const QChar c : texts[order[i]]) {
                        if (c < u'0' || c > u'9') {
                            digitsOnly = false;
                            break;
                        }
                    }
                }
            }
            // Maps each text to its place in distinct: "b", "a", "b" gives 1, 0, 1.
            distinctOf[order[i]] = int(distinct.size()) - 1;
        }
        // Texts of plain digits (keys, protocols) collate in the order of their characters in every locale:
        // the plain order is the answer. Anything else goes through the locale's collation keys.
        std::vector<int> rankOfDistinct(distinct.size());
        if (digitsOnly) {
            std::iota(rankOfDistinct.begin(), rankOfDistinct.end(), 0);
        } else {
            // A sort key is made once per distinct text, as comparing ready keys is cheaper than
            // collating the two texts at each step of the sort.
            std::vector<QCollatorSortKey> keys;
            keys.reserve(distinct.size());
            for (const int text : distinct)
                keys.push_back(m_collator.sortKey(texts[text]));
            std::vector<int> collated(distinct.size());
            std::iota(collated.begin(), collated.end(), 0);
            std::sort(
                collated.begin(), collated.end(), [&](int a, int b) { return keys[a].compare(keys[b]) < 0; });
            int rank = 0;
            for (size_t i = 0; i < collated.size(); ++i) {
                // Different texts that the collation holds equal share a rank, so they fall into
                // one group and give one entry in distinctValues().
                if (i > 0 && keys[collated[i - 1]].compare(keys[collated[i]]) != 0)
                    ++rank;
                rankOfDistinct[collated[i]] = rank;
            }
        }
        for (size_t i = 0; i < textRows.size(); ++i)
            cache.rank[textRows[i]] = next + rankOfDistinct[distinctOf[i]];
    }
    cache.hasRank = true;
    return cache;
}

void GridViewModel::setSortKeys(const QList<GridSortKey>& keys)
{
    m_sortKeys = keys;
    rebuild();
}

void GridViewModel::setGroupKeys(const QList<GridSortKey>& keys)
{
    m_groupKeys = keys;
    rebuild();
}

// A disabled filter is kept, not cleared, so the header can still report it as switched off.
void GridViewModel::setFilter(const FilterNode& filter, bool enabled)
{
    m_filter = filter;
    m_filterEnabled = enabled;
    rebuild();
}

void GridViewModel::rebuild(ResetReason reason)
{
    if (m_suspended) {
        m_pendingRebuild = true;
        // Once a source replacement is pending, a later plain rearrangement does not lower it: the
        // reason sent on resuming is still SourceReplaced.
        m_pendingSourceReplaced = m_pendingSourceReplaced || reason == ResetReason::SourceReplaced;
        return;
    }
    beginResetModel();
    arrange();
    endResetModel();
    // Sent after endResetModel(), so receivers can already query the new lines.
    emit linesReset(reason);
}

// Must run between beginResetModel() and endResetModel(), as it replaces the lines without further
// signals. The order of the stages is fixed, each one reading what the one before it made.
void GridViewModel::arrange()
{
    // Which groups were open, so a new sort or filter leaves them open.
    QSet<QString> expandedPaths;
    // Open groups are remembered by path because node numbers are handed out afresh below. This
    // has to come before m_sorted is cleared, since groupPath() still reads the old rows.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (m_nodes[i].expanded)
            expandedPaths.insert(groupPath(int(i)));
    }

    const int rows = sourceRows();
    m_sorted.clear();
    m_sorted.reserve(rows);
    if (filterActive() && rows > 0) {
        const FilterEvaluator evaluator(
            m_filter,
            [this](const QString& field, bool needsDisplay) {
                const int column = sourceColumnOfField(field);
                // A filter field unknown to the source gets an empty Column with no data behind
                // it.
                if (column < 0)
                    return FilterEvaluator::Column();
                ColumnCache& cache = ensureRaw(column);
                // Fills the same cache entry that the reference above names, so its display texts
                // can be handed out next.
                if (needsDisplay)
                    ensureDisplay(column);
                return FilterEvaluator::Column { &cache.raw, &cache.kinds,
                    needsDisplay ? &cache.display : nullptr };
            },
            m_collator);
        m_sorted = evaluator.matchingRows(rows);
    } else {
        m_sorted.resize(rows);
        std::iota(m_sorted.begin(), m_sorted.end(), 0);
    }

    // Group keys first, then the sort keys that are not already group keys.
    std::vector<const std::vector<int>*> ranks;
    std::vector<bool> descending;
    QSet<int> used;
    // Sorting by the group keys first puts rows of one group side by side, which buildGroups()
    // requires.
    for (const QList<GridSortKey>* list : { &m_groupKeys, &m_sortKeys }) {
        for (const GridSortKey& key : *list) {
            const int column = sourceColumn(key.column);
            // A second key on a column already used could not change the order, because rows that
            // reach it are equal in that column. Keys without a source column are passed over.
            if (column < 0 || used.contains(column) || rows == 0)
                continue;
            used.insert(column);
            ranks.push_back(&ensureRank(column).rank);
            descending.push_back(key.order == Qt::DescendingOrder);
        }
    }
    // Ranks are small dense integers, so the rows are ordered by counting: one stable pass per key, the last
    // key first, each pass linear. The passes keep the order of equal rows, so ties stay in source order.
    if (!ranks.empty() && m_sorted.size() > 1) {
        std::vector<int> counts;
        std::vector<int> ordered(m_sorted.size());
        // Runs from the last key down to the first; testing before the decrement keeps the
        // unsigned index from wrapping.
        for (size_t k = ranks.size(); k-- > 0;) {
            const std::vector<int>& rank = *ranks[k];
            int highest = 0;
            for (const int row : m_sorted)
                highest = std::max(highest, rank[row]);
            // Buckets run from 0 to the highest rank, plus one slot for the shifted counts.
            counts.assign(size_t(highest) + 2, 0);
            for (const int row : m_sorted) {
                // Descending order mirrors the bucket: with a highest rank of 4, rank 4 goes to
                // bucket 0 and rank 1 to bucket 3. Reversing the finished list instead would also
                // turn ties around.
                const int bucket = descending[k] ? highest - rank[row] : rank[row];
                ++counts[size_t(bucket) + 1];
            }
            std::partial_sum(counts.begin(), counts.end(), counts.begin());
            for (const int row : m_sorted) {
                const int bucket = descending[k] ? highest - rank[row] : rank[row];
                ordered[size_t(counts[size_t(bucket)]++)] = row;
            }
            m_sorted.swap(ordered);
        }
    }

    // The inverse of m_sorted: the position of each source row, or -1 for a row the filter leaves
    // out.
    m_positionOfSource.assign(rows, -1);
    for (size_t position = 0; position < m_sorted.size(); ++position)
        m_positionOfSource[m_sorted[position]] = int(position);

    m_nodes.clear();
    if (!m_groupKeys.isEmpty() && !m_sorted.empty())
        buildGroups(0, 0, int(m_sorted.size()));
    // Paths read the new nodes and rows, so this waits until the groups are built. A group whose
    // path was not open before starts closed.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i].expanded = expandedPaths.contains(groupPath(int(i)));
    layLines();
}

// Expects the range to be sorted by this level's key and cuts it into runs of equal rank. Nodes
// are stored parent first, followed by their subtree. If group A holds X and Y, and B holds X, the
// nodes are A, X, Y, B, X with subtreeEnd 3, 2, 3, 5, 5, so jumping to subtreeEnd reaches the next
// sibling.
void GridViewModel::buildGroups(int level, int begin, int end)
{
    const int column = sourceColumn(m_groupKeys[level].column);
    const std::vector<int>* rank = column >= 0 ? &ensureRank(column).rank : nullptr;
    int runBegin = begin;
    while (runBegin < end) {
        int runEnd = runBegin + 1;
        if (rank) {
            const int value = (*rank)[m_sorted[runBegin]];
            while (runEnd < end && (*rank)[m_sorted[runEnd]] == value)
                ++runEnd;
        } else {
            // A key without a source column cannot tell rows apart, so the range becomes a single
            // group.
            runEnd = end;
        }
        // The index is kept instead of a reference, as the recursive call adds nodes and may move
        // the vector's memory.
        const int node = int(m_nodes.size());
        m_nodes.push_back(GroupNode { level, runBegin, runEnd, 0, false });
        if (level + 1 < m_groupKeys.size())
            buildGroups(level + 1, runBegin, runEnd);
        m_nodes[node].subtreeEnd = int(m_nodes.size());
        runBegin = runEnd;
    }
}

QString GridViewModel::groupPath(int node) const
{
    // The column and shown value of the node and of each of its ancestors, outermost first.
    QStringList parts;
    // The first row can speak for the whole group, since its rows share a rank at this level and
    // at the outer ones.
    const int position = m_nodes[node].begin;
    const int row = m_sorted[position];
    // The second bound matters when arrange() saves the open groups: the nodes are still the old
    // ones, while a new list of group keys may be shorter.
    for (int level = 0; level <= m_nodes[node].level && level < m_groupKeys.size(); ++level) {
        const int column = sourceColumn(m_groupKeys[level].column);
        parts << QString::number(m_groupKeys[level].column) + QLatin1Char('=') + displayText(row, column);
    }
    // A control character separates the parts, so punctuation inside a shown value does not split
    // them.
    return parts.join(QChar(0x1f));
}

void GridViewModel::layLines()
{
    m_lines.clear();
    if (m_nodes.empty()) {
        m_lines.resize(m_sorted.size());
        std::iota(m_lines.begin(), m_lines.end(), 0);
    } else {
        // Visits the outermost groups only; their open children are added by the recursion.
        for (int node = 0; node < int(m_nodes.size()); node = m_nodes[node].subtreeEnd)
            appendNodeLines(node, m_lines);
    }
    // The table from positions to lines is rebuilt on the next lookup by ensureLineOfPosition().
    m_lineOfPositionValid = false;
}

void GridViewModel::appendNodeLines(int node, std::vector<int>& lines) const
{
    // The 1 is added because node 0 would otherwise be stored as 0, which already means the first
    // data row. Node 0 is stored as -1, and -(entry + 1) turns it back into 0.
    lines.push_back(-(node + 1));
    if (m_nodes[node].expanded)
        appendChildLines(node, lines);
}

// Ignores whether the node itself is open, so it lists what belongs below it in either state.
// Child groups that are closed add just their own line.
void GridViewModel::appendChildLines(int node, std::vector<int>& lines) const
{
    const GroupNode& group = m_nodes[node];
    // Data rows hang from the innermost level; outer levels list their child groups instead.
    if (group.level + 1 >= int(m_groupKeys.size())) {
        for (int position = group.begin; position < group.end; ++position)
            lines.push_back(position);
        return;
    }
    for (int child = node + 1; child < group.subtreeEnd; child = m_nodes[child].subtreeEnd)
        appendNodeLines(child, lines);
}

// The node's own line does not count as part of its subtree, so collapsing leaves it in place.
bool GridViewModel::inSubtree(int entry, int node) const
{
    if (entry >= 0)
        return entry >= m_nodes[node].begin && entry < m_nodes[node].end;
    const int other = -(entry + 1);
    return other > node && other < m_nodes[node].subtreeEnd;
}

int GridViewModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int GridViewModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : gridColumnCount();
}

// Checks the range too, so the group queries below can index m_lines once it returns true.
bool GridViewModel::isGroupLine(int line) const
{
    return line >= 0 && line < int(m_lines.size()) && m_lines[line] < 0;
}

int GridViewModel::sourceRowAtLine(int line) const
{
    if (line < 0 || line >= int(m_lines.size()) || m_lines[line] < 0)
        return -1;
    return m_sorted[m_lines[line]];
}

int GridViewModel::groupLevelAtLine(int line) const
{
    return isGroupLine(line) ? m_nodes[-(m_lines[line] + 1)].level : -1;
}

bool GridViewModel::isExpandedAtLine(int line) const
{
    return isGroupLine(line) && m_nodes[-(m_lines[line] + 1)].expanded;
}

// Counts the data rows at all depths of the group, whether its subgroups are open or closed.
int GridViewModel::groupRowCountAtLine(int line) const
{
    if (!isGroupLine(line))
        return 0;
    const GroupNode& node = m_nodes[-(m_lines[line] + 1)];
    return node.end - node.begin;
}

QString GridViewModel::groupTextAtLine(int line) const
{
    if (!isGroupLine(line))
        return {};
    const GroupNode& node = m_nodes[-(m_lines[line] + 1)];
    const GridSortKey& key = m_groupKeys[node.level];
    // Indexes m_columns directly, so a group key must name an existing grid column.
    const GridColumn& column = *m_columns[key.column];
    QString text = column.caption() + QStringLiteral(" : ")
        + displayText(m_sorted[node.begin], sourceColumn(key.column));
    if (!column.groupSummaryFormat().isEmpty())
        text += QStringLiteral(" (")
            + NumberFormat::format(node.end - node.begin, column.groupSummaryFormat()) + QLatin1Char(')');
    return text;
}

void GridViewModel::setExpandedAtLine(int line, bool expanded)
{
    if (!isGroupLine(line))
        return;
    const int node = -(m_lines[line] + 1);
    if (m_nodes[node].expanded == expanded)
        return;
    m_nodes[node].expanded = expanded;
    if (expanded) {
        std::vector<int> added;
        appendChildLines(node, added);
        if (added.empty())
            return;
        beginInsertRows(QModelIndex(), line + 1, line + int(added.size()));
        m_lines.insert(m_lines.begin() + line + 1, added.begin(), added.end());
        m_lineOfPositionValid = false;
        endInsertRows();
    } else {
        // The lines of a subtree follow their group without a gap, so the first foreign entry ends
        // the range. Subgroups keep their own open state and come back as they were when this
        // group opens again.
        int last = line + 1;
        while (last < int(m_lines.size()) && inSubtree(m_lines[last], node))
            ++last;
        if (last == line + 1)
            return;
        beginRemoveRows(QModelIndex(), line + 1, last - 1);
        m_lines.erase(m_lines.begin() + line + 1, m_lines.begin() + last);
        m_lineOfPositionValid = false;
        endRemoveRows();
    }
    // The group line stays where it is but its open state has changed, so it must be told to
    // repaint.
    const QModelIndex changed = index(line, 0);
    emit dataChanged(changed, changed);
}

void GridViewModel::expandAll()
{
    if (m_nodes.empty())
        return;
    // One reset replaces the many row insertions that opening the groups one at a time would
    // signal.
    beginResetModel();
    for (GroupNode& node : m_nodes)
        node.expanded = true;
    layLines();
    endResetModel();
    emit linesReset(ResetReason::ExpansionChanged);
}

void GridViewModel::collapseAll()
{
    if (m_nodes.empty())
        return;
    beginResetModel();
    for (GroupNode& node : m_nodes)
        node.expanded = false;
    layLines();
    endResetModel();
    emit linesReset(ResetReason::ExpansionChanged);
}

void GridViewModel::ensureLineOfPosition()
{
    if (m_lineOfPositionValid)
        return;
    // Positions inside closed groups keep -1, which is how lineOfSourceRow() knows a row is
    // hidden.
    m_lineOfPosition.assign(m_sorted.size(), -1);
    for (size_t line = 0; line < m_lines.size(); ++line) {
        if (m_lines[line] >= 0)
            m_lineOfPosition[m_lines[line]] = int(line);
    }
    m_lineOfPositionValid = true;
}

// Gives -1 when there is no grouping.
int GridViewModel::topNodeContaining(int position) const
{
    for (int node = 0; node < int(m_nodes.size()); node = m_nodes[node].subtreeEnd) {
        if (position >= m_nodes[node].begin && position < m_nodes[node].end)
            return node;
    }
    return -1;
}

// Searches the lines from the top, and gives -1 while an ancestor of the node is closed.
int GridViewModel::lineOfNode(int node) const
{
    const auto found = std::find(m_lines.begin(), m_lines.end(), -(node + 1));
    return found == m_lines.end() ? -1 : int(found - m_lines.begin());
}

// Goes from source row to position to line. A row the filter leaves out gives -1 even with
// expandToShow, as opening groups cannot bring it back.
int GridViewModel::lineOfSourceRow(int sourceRow, bool expandToShow)
{
    if (sourceRow < 0 || sourceRow >= int(m_positionOfSource.size()))
        return -1;
    const int position = m_positionOfSource[sourceRow];
    if (position < 0)
        return -1;
    ensureLineOfPosition();
    if (m_lineOfPosition[position] >= 0 || !expandToShow)
        return m_lineOfPosition[position];

    // Open the groups down to the row, outermost first, so each one's line is on view when it opens.
    int node = topNodeContaining(position);
    while (node >= 0) {
        setExpandedAtLine(lineOfNode(node), true);
        int next = -1;
        // Hops from sibling to sibling through subtreeEnd. At the innermost level there are no
        // children, so next stays -1 and the walk ends.
        for (int child = node + 1; child < m_nodes[node].subtreeEnd; child = m_nodes[child].subtreeEnd) {
            if (position >= m_nodes[child].begin && position < m_nodes[child].end) {
                next = child;
                break;
            }
        }
        node = next;
    }
    // Opening groups inserted lines and voided the table, so it has to be made again before the
    // answer is read.
    ensureLineOfPosition();
    return m_lineOfPosition[position];
}

// Opens nothing: a hidden row is answered with the line of the closed group that covers it.
int GridViewModel::lineShowingSourceRow(int sourceRow)
{
    const int line = lineOfSourceRow(sourceRow, false);
    // The lookup gives -1 for a hidden row and for a bad row number alike, so the range is checked
    // again before the row is used as an index.
    if (line >= 0 || sourceRow < 0 || sourceRow >= int(m_positionOfSource.size()))
        return line;
    const int position = m_positionOfSource[sourceRow];
    if (position < 0)
        return -1;
    int node = topNodeContaining(position);
    // Stops at the outermost closed group. Its ancestors are open, so it has a line of its own.
    while (node >= 0 && m_nodes[node].expanded) {
        int next = -1;
        for (int child = node + 1; child < m_nodes[node].subtreeEnd; child = m_nodes[child].subtreeEnd) {
            if (position >= m_nodes[child].begin && position < m_nodes[child].end) {
                next = child;
                break;
            }
        }
        if (next < 0)
            break;
        node = next;
    }
    return node >= 0 ? lineOfNode(node) : -1;
}

// Counts data rows in view order, skipping group lines but including the rows inside closed
// groups.
int GridViewModel::sourceRowAtViewDataRow(int dataRow) const
{
    return dataRow >= 0 && dataRow < int(m_sorted.size()) ? m_sorted[dataRow] : -1;
}

// Reads the source directly, so it also serves rows that the filter hides.
QVariant GridViewModel::rawValue(int sourceRow, int sourceColumn) const
{
    if (!m_source || sourceColumn < 0)
        return {};
    const QModelIndex index = m_source->index(sourceRow, sourceColumn);
    return index.isValid() ? m_source->data(index, m_rawValueRole) : QVariant();
}

QVariant GridViewModel::rawValueOfField(int sourceRow, const QString& fieldName) const
{
    return rawValue(sourceRow, sourceColumnOfField(fieldName));
}

QString GridViewModel::displayText(int sourceRow, int sourceColumn) const
{
    if (!m_source || sourceColumn < 0)
        return {};
    const QModelIndex index = m_source->index(sourceRow, sourceColumn);
    // The validity test matters during a rebuild, when old positions may name rows the source no
    // longer has.
    return index.isValid() ? m_source->data(index, Qt::DisplayRole).toString() : QString();
}

// The reference holds until the caches are dropped, so it should not be kept across a source
// change.
const std::vector<QString>& GridViewModel::displayTexts(int sourceColumn)
{
    static const std::vector<QString> none;
    if (!m_source || sourceColumn < 0 || sourceColumn >= m_source->columnCount())
        return none;
    return ensureDisplay(sourceColumn).display;
}

// Looks at all source rows, whatever the filter hides, and lists values in sort order, as the
// result follows the ranks.
QList<GridViewModel::DistinctValue> GridViewModel::distinctValues(int gridColumn)
{
    QList<DistinctValue> values;
    const int column = sourceColumn(gridColumn);
    if (column < 0 || sourceRows() == 0)
        return values;
    ColumnCache& cache = ensureRank(column);
    ensureDisplay(column);
    std::vector<int> firstOfRank;
    for (int row = 0; row < m_cachedRows; ++row) {
        const int rank = cache.rank[row];
        if (rank >= int(firstOfRank.size()))
            firstOfRank.resize(rank + 1, -1);
        // Keeps the first row of each rank as its sample: ranks 2, 0, 2, 1 give the rows 1, 3, 0.
        if (firstOfRank[rank] < 0)
            firstOfRank[rank] = row;
    }
    for (const int row : firstOfRank) {
        if (row < 0 || GridValue::isBlank(cache.raw[row]))
            continue;
        values.append(DistinctValue { cache.raw[row], cache.display[row] });
    }
    return values;
}

// The first value that is not null decides. Without one, or without a source column, the type is
// QString.
QMetaType GridViewModel::columnType(int gridColumn)
{
    const int column = sourceColumn(gridColumn);
    if (column >= 0 && sourceRows() > 0) {
        const ColumnCache& cache = ensureRaw(column);
        for (int row = 0; row < m_cachedRows; ++row) {
            if (cache.kinds[row] != GridValue::Kind::Null)
                return cache.raw[row].metaType();
        }
    }
    return QMetaType(QMetaType::QString);
}

QVariant GridViewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_lines.size()))
        return {};
    const int line = index.row();
    const bool group = m_lines[line] < 0;
    // These roles are answered before group lines and data rows part ways, so a view can ask them
    // of any line.
    switch (role) {
    case GroupLineRole:
        return group;
    case SourceRowRole:
        return sourceRowAtLine(line);
    case GroupLevelRole:
        return groupLevelAtLine(line);
    case GroupExpandedRole:
        return isExpandedAtLine(line);
    default:
        break;
    }
    // A group line has its text in the first column alone; its other cells are empty.
    if (group)
        return role == Qt::DisplayRole && index.column() == 0 ? QVariant(groupTextAtLine(line)) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::TextAlignmentRole && role != Qt::ToolTipRole)
        return {};
    const int column = sourceColumn(index.column());
    if (!m_source || column < 0)
        return {};
    const QModelIndex source = m_source->index(sourceRowAtLine(line), column);
    if (!source.isValid())
        return {};
    // The tooltip repeats the display text, whatever tooltip the source may have.
    return m_source->data(source, role == Qt::ToolTipRole ? int(Qt::DisplayRole) : role);
}

QVariant GridViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= gridColumnCount())
        return {};
    const auto place = [section](const QList<GridSortKey>& keys) {
        for (int i = 0; i < keys.size(); ++i) {
            if (keys[i].column == section)
                return i;
        }
        return -1;
    };
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section]->caption();
    // Ascending order is 0 in Qt, so an unsorted column needs -1 to be told apart. A group key
    // decides over a sort key on the same column, as it does in arrange().
    case HeaderSortOrderRole: {
        const int grouped = place(m_groupKeys);
        if (grouped >= 0)
            return int(m_groupKeys[grouped].order);
        const int sorted = place(m_sortKeys);
        return sorted >= 0 ? int(m_sortKeys[sorted].order) : -1;
    }
    case HeaderSortIndexRole:
        return place(m_sortKeys);
    case HeaderGroupedRole:
        return place(m_groupKeys) >= 0;
    // True for a switched-off filter as well; headerStateText() words the two cases differently.
    case HeaderFilteredRole: {
        if (m_filter.isEmpty())
            return false;
        const QStringList fields = m_filter.fieldNames();
        for (const QString& field : fields) {
            if (field.compare(m_columns[section]->fieldName(), Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    }
    case Qt::AccessibleDescriptionRole:
        return headerStateText(section);
    default:
        return {};
    }
}

// What the header section shows besides its caption (arrow, filter button), in words for a screen reader.
QString GridViewModel::headerStateText(int section) const
{
    const auto text = [](const char* builtIn) {
        return ComponentTexts::get(QStringLiteral("Grid"), QString::fromLatin1(builtIn));
    };
    QStringList parts;
    const int order = headerData(section, Qt::Horizontal, HeaderSortOrderRole).toInt();
    // A grouped column is described by its grouping alone, even if it is also among the sort keys.
    if (headerData(section, Qt::Horizontal, HeaderGroupedRole).toBool()) {
        parts << text(order == Qt::DescendingOrder ? "grouped descending" : "grouped ascending");
    } else if (order >= 0) {
        parts << text(order == Qt::DescendingOrder ? "sorted descending" : "sorted ascending");
        const int place = headerData(section, Qt::Horizontal, HeaderSortIndexRole).toInt();
        // The place among the sort keys is told only when there are several, and counts from 1 for
        // the reader.
        if (m_sortKeys.size() > 1)
            parts << text("sort key %1").arg(place + 1);
    }
    if (headerData(section, Qt::Horizontal, HeaderFilteredRole).toBool())
        parts << text(m_filterEnabled ? "filtered" : "filter switched off");
    return parts.join(QStringLiteral(", "));
}

Qt::ItemFlags GridViewModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group lines get the same flags as data rows, so they can be selected too.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
