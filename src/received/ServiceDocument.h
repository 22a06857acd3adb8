#pragma once

#include <QString>

// The checks shared by the services' requests: what the layout takes as a CNPJ, a CPF, an access key and a
// number of so many digits. A CNPJ may be alphanumeric: twelve capital letters or digits, then two digits.
namespace ServiceDocument {

bool isCnpj(const QString& text);
bool isCpf(const QString& text);
bool isKey(const QString& text);
bool isDigits(const QString& text, int count);

}
