/*
 * Maps an errno value to a fixed sentence, with Qt's text as the fallback. The number comes as an
 * argument and errno is not read here, so callers must take it before another call overwrites it.
 */
#include "components/core/SystemErrorText.h"

#include <cerrno>

QString SystemErrorText::of(int errorNumber)
{
    switch (errorNumber) {
    case ENOSPC:
        return QStringLiteral("Não há espaço livre no disco");
#if defined(EDQUOT)
    // EDQUOT is not defined on every platform, and the case would not compile without it.
    case EDQUOT:
        return QStringLiteral("A cota de disco do usuário se esgotou");
#endif
    case EFBIG:
        return QStringLiteral("O arquivo passa do tamanho permitido");
    case EACCES:
    case EPERM:
        return QStringLiteral("Permissão negada");
    case EROFS:
        return QStringLiteral("A pasta está num disco somente para leitura");
    case ENOENT:
        return QStringLiteral("A pasta não existe");
    case ENOTDIR:
        return QStringLiteral("Uma parte do caminho não é uma pasta");
    case EISDIR:
        return QStringLiteral("Já existe uma pasta com esse nome");
    case ENAMETOOLONG:
        return QStringLiteral("O nome do arquivo é longo demais");
    case EIO:
        return QStringLiteral("Erro de entrada e saída no disco");
    default:
        return qt_error_string(errorNumber);
    }
}
