#pragma once

#include <QTest>

// Runs a test helper; a failed check inside it ends the test that called it.
#define STEP(call)                                                                                           \
    do {                                                                                                     \
        call;                                                                                                \
        if (QTest::currentTestFailed())                                                                      \
            return;                                                                                          \
    } while (false)
