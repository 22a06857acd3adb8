#pragma once

#include <QString>

// The texts of the report's preview, progress and save windows and of its file formats: one family of
// replaceable component texts ("ReportPreview/...").
namespace ReportTexts {

QString get(const char* builtIn);

}
