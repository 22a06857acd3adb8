#pragma once

#include <QString>

// A note's purpose (finNFe) in the words the accountant reads: 1 Normal, 2 Complementar, 3 Ajuste,
// 4 Devolução, 5 Crédito, 6 Débito; a code outside them is shown as it came.
namespace TaxPurpose {
QString words(const QString& finNFe);
}
