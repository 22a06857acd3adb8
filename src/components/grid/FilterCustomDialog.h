#pragma once

#include "components/core/FilterNode.h"
#include "components/core/GridViewModel.h"

#include <QDialog>
#include <QHash>
#include <QMetaType>

#include <optional>

class QComboBox;
class QLabel;
class QRadioButton;

// The custom filter dialog of one column: "Show rows where:", the column's caption, two conditions (an
// operator and a value picked from the column's values or typed) joined by AND or OR, and the hints on the
// like wildcards. A typed value must read as the column's type; otherwise "Invalid value" is shown and the
// dialog stays open. "between" takes its second value in the edit beside the first; "in" and "not in" take
// their values separated by ';'. A condition whose value is left empty is no condition.
class FilterCustomDialog : public QDialog
{
    Q_OBJECT

public:
    FilterCustomDialog(const QString& caption, const QString& fieldName, QMetaType type,
        const QList<GridViewModel::DistinctValue>& values, QWidget* parent = nullptr);

    // Shows a column filter in the two conditions, when it has such a shape (one condition, or a group of
    // two).
    void setFilter(const FilterNode& filter);
    // The filter the dialog holds; empty when neither condition is set. Valid after accept().
    FilterNode filter() const { return m_filter; }

    // The filter as the dialog's fields stand, or nothing (with the first bad text) when a value is invalid.
    std::optional<FilterNode> buildFilter(QString* badText = nullptr) const;

    void accept() override;

private:
    struct Row
    {
        QComboBox* op;
        QComboBox* value;
        QComboBox* secondValue;
    };

    Row makeRow(int number, bool optional);
    void updateRow(const Row& row);
    void showCondition(const Row& row, const FilterNode& condition);
    std::optional<FilterNode> buildCondition(const Row& row, bool* empty, QString* badText) const;
    std::optional<QVariant> valueOf(const QString& text) const;

    QString m_fieldName;
    QMetaType m_type;
    QHash<QString, QVariant> m_rawOfText;
    QStringList m_valueTexts;
    Row m_first;
    Row m_second;
    QRadioButton* m_and;
    QRadioButton* m_or;
    FilterNode m_filter;
};
