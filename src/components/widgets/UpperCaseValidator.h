#pragma once

#include <QValidator>

// Holds every letter of an edit in upper case, whether typed or pasted, within the edit's length limit.
class UpperCaseValidator : public QValidator
{
    Q_OBJECT
public:
    explicit UpperCaseValidator(int maxLength, QObject* parent = nullptr);
    State validate(QString& input, int& position) const override;

private:
    int m_maxLength;
};
