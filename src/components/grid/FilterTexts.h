#pragma once

#include <QString>

// The texts the filter dialogs share: their buttons and the operators' captions ("FilterControl/...").
namespace FilterTexts {

QString control(const char* builtIn);

}
