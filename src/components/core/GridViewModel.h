#pragma once

#include "components/core/FilterNode.h"
#include "components/core/GridColumn.h"
#include "components/core/GridValue.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QList>
#include <QMetaType>
#include <QPointer>

#include <memory>
#include <vector>

// A sort or group key of the grid: a grid column and its direction.
struct GridSortKey
{
    int column = -1;
    Qt::SortOrder order = Qt::AscendingOrder;
    bool operator==(const GridSortKey& other) const = default;
};

// What a DataGrid shows, as a flat list of lines over a source model: group lines (one per group, nested) and
// data lines (source rows), after the filter, in the order of the group keys and then the sort keys (ties
// keep the source order). Each column of this model is a grid column, mapped to the source column whose
// horizontal header text is its field name. Sorting, grouping and filtering work on values read once per
// column and kept until the source changes; the arrangement is rebuilt whole whenever one of them changes,
// which resets this model and signals linesReset. Expanding and collapsing a group inserts and removes lines.
//
// While suspended, the model neither follows nor reports source changes: it keeps its lines (cells of rows
// the source no longer has show empty) and catches up when the suspension ends.
class GridViewModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        GroupLineRole = Qt::UserRole + 0x100, // bool
        SourceRowRole, // int, -1 on group lines
        GroupLevelRole, // int, -1 on data lines
        GroupExpandedRole, // bool
        HeaderSortOrderRole, // header: -1 unsorted, else a Qt::SortOrder
        HeaderSortIndexRole, // header: place among the sort keys, -1 when not one
        HeaderFilteredRole, // header: the filter has a condition on the column's field
        HeaderGroupedRole, // header: the column is a group key
    };
    // Header sections also answer Qt::AccessibleDescriptionRole: their sort, group and filter state in words
    // (family "Grid": "sorted ascending", "sorted descending", "sort key %1", "grouped ascending", "grouped
    // descending", "filtered", "filter switched off"), empty when the column is neither.

    // Why the lines were laid anew.
    enum class ResetReason {
        SourceReplaced, // the source's rows are other rows now (a reset, rows added or removed)
        Rearranged, // another filter, sort or grouping, or changed values
        ExpansionChanged, // all groups expanded or collapsed
    };

    struct DistinctValue
    {
        QVariant raw;
        QString text;
    };

    explicit GridViewModel(QObject* parent = nullptr);
    ~GridViewModel() override;

    void setSourceModel(QAbstractItemModel* model);
    QAbstractItemModel* sourceModel() const { return m_source; }
    void setRawValueRole(int role);
    int rawValueRole() const { return m_rawValueRole; }

    GridColumn& addColumn(const QString& caption, const QString& fieldName, int designWidth);
    int gridColumnCount() const { return int(m_columns.size()); }
    GridColumn& gridColumn(int column) { return *m_columns.at(column); }
    const GridColumn& gridColumn(int column) const { return *m_columns.at(column); }
    int columnOfField(const QString& fieldName) const;
    int sourceColumnOfField(const QString& fieldName) const;
    int sourceColumn(int gridColumn) const;
    QString captionOfField(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setSortKeys(const QList<GridSortKey>& keys);
    const QList<GridSortKey>& sortKeys() const { return m_sortKeys; }
    void setGroupKeys(const QList<GridSortKey>& keys);
    const QList<GridSortKey>& groupKeys() const { return m_groupKeys; }
    void setFilter(const FilterNode& filter, bool enabled);
    const FilterNode& filter() const { return m_filter; }
    bool filterEnabled() const { return m_filterEnabled; }
    bool filterActive() const { return m_filterEnabled && !m_filter.isEmpty(); }

    void setSuspended(bool suspended);
    bool isSuspended() const { return m_suspended; }

    bool isGroupLine(int line) const;
    int sourceRowAtLine(int line) const;
    int groupLevelAtLine(int line) const;
    bool isExpandedAtLine(int line) const;
    void setExpandedAtLine(int line, bool expanded);
    QString groupTextAtLine(int line) const;
    int groupRowCountAtLine(int line) const;
    int groupDepth() const { return int(m_groupKeys.size()); }
    // The line showing the source row, -1 when the filter hides it; with expandToShow the groups holding it
    // are expanded, otherwise -1 while one of them is collapsed.
    int lineOfSourceRow(int sourceRow, bool expandToShow);
    // The line of the source row, or of the outermost closed group holding it; -1 when the filter hides it.
    int lineShowingSourceRow(int sourceRow);
    void expandAll();
    void collapseAll();

    int viewDataRowCount() const { return int(m_sorted.size()); }
    int sourceRowAtViewDataRow(int dataRow) const;

    QVariant rawValue(int sourceRow, int sourceColumn) const;
    QVariant rawValueOfField(int sourceRow, const QString& fieldName) const;
    QString displayText(int sourceRow, int sourceColumn) const;
    // The display texts of a whole source column, read once and kept until the source changes; empty for a
    // column the source does not have.
    const std::vector<QString>& displayTexts(int sourceColumn);

    // The column's distinct values in sort order, nulls and empty texts left out, each with the display text
    // of its first row.
    QList<DistinctValue> distinctValues(int gridColumn);
    // The type of the column's values, taken from its first value that is not null (a text when all are).
    QMetaType columnType(int gridColumn);

signals:
    // The lines were laid anew: the view has no current line now.
    void linesReset(GridViewModel::ResetReason reason);

private:
    struct ColumnCache
    {
        bool hasRaw = false;
        bool hasDisplay = false;
        bool hasRank = false;
        std::vector<QVariant> raw;
        std::vector<GridValue::Kind> kinds; // of each raw value, worked out as the column is read
        std::vector<QString> display;
        std::vector<int> rank;
    };

    struct GroupNode
    {
        int level = 0;
        int begin = 0; // range of positions in m_sorted
        int end = 0;
        int subtreeEnd = 0; // index after the node's last descendant
        bool expanded = false;
    };

    QString headerStateText(int section) const;
    void connectSource();
    void sourceChanged();
    void sourceDataChanged();
    void resolveColumns();
    void invalidateCaches();
    void rebuild(ResetReason reason = ResetReason::Rearranged);
    void arrange();
    void buildGroups(int level, int begin, int end);
    void layLines();
    void appendNodeLines(int node, std::vector<int>& lines) const;
    void appendChildLines(int node, std::vector<int>& lines) const;
    bool inSubtree(int entry, int node) const;
    QString groupPath(int node) const;
    int topNodeContaining(int position) const;
    void ensureLineOfPosition();
    int lineOfNode(int node) const;

    ColumnCache& cacheOf(int sourceColumn);
    ColumnCache& ensureRaw(int sourceColumn);
    ColumnCache& ensureDisplay(int sourceColumn);
    ColumnCache& ensureRank(int sourceColumn);
    int sourceRows() const;

    QPointer<QAbstractItemModel> m_source;
    int m_rawValueRole = Qt::UserRole + 1;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<int> m_sourceColumns; // per grid column
    QHash<QString, int> m_sourceColumnOfField; // lower-case field name -> source column

    QList<GridSortKey> m_sortKeys;
    QList<GridSortKey> m_groupKeys;
    FilterNode m_filter;
    bool m_filterEnabled = true;
    bool m_suspended = false;
    bool m_pendingRebuild = false;
    bool m_pendingRepaint = false;
    bool m_pendingSourceReplaced = false;

    std::vector<ColumnCache> m_cache;
    int m_cachedRows = 0;
    std::vector<int> m_sorted; // positions -> source rows, in view order
    std::vector<int> m_positionOfSource; // source row -> position, -1 when filtered out
    std::vector<GroupNode> m_nodes;
    std::vector<int> m_lines; // >= 0: a position in m_sorted; < 0: group node -(entry + 1)
    std::vector<int> m_lineOfPosition;
    bool m_lineOfPositionValid = false;
    QCollator m_collator;
};
