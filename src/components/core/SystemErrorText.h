#pragma once

#include <QString>

// The system's reason for a failed file operation, in Portuguese for the reasons an accountant meets when
// saving (a full disk, no right, a read-only or missing folder); any other keeps the system's own text.
namespace SystemErrorText {
QString of(int errorNumber);
}
