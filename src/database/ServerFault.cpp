#include "database/ServerFault.h"

#include <errmsg.h>
#include <mysqld_error.h>

bool ServerFault::lostSession(unsigned int code)
{
    return code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST;
}

bool ServerFault::refusedByThisServer(unsigned int code)
{
    // A Galera node outside the primary component answers every statement with ER_UNKNOWN_COM_ERROR.
    return code == ER_UNKNOWN_COM_ERROR || code == ER_OPTION_PREVENTS_STATEMENT || code == ER_READ_ONLY_MODE;
}

bool ServerFault::deadlock(unsigned int code)
{
    return code == ER_LOCK_DEADLOCK;
}
