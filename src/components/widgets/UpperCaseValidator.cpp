#include "components/widgets/UpperCaseValidator.h"

UpperCaseValidator::UpperCaseValidator(int maxLength, QObject* parent)
    : QValidator(parent)
    , m_maxLength(maxLength)
{
}

QValidator::State UpperCaseValidator::validate(QString& input, int& position) const
{
    input = input.toUpper();
    // Some letters grow when upper-cased (ß becomes SS); the edit's limit still holds.
    if (m_maxLength > 0 && input.size() > m_maxLength)
        input.truncate(m_maxLength);
    position = qMin(position, static_cast<int>(input.size()));
    return Acceptable;
}
