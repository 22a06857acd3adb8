#pragma once

#include <QString>

// The filter controls' shared texts: the dialogs' buttons, hints and messages, the header's tooltip
// ("FilterControl/...").
namespace FilterTexts {

QString control(const char* builtIn);

}
