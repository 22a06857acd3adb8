#pragma once

#include <QList>
#include <QString>

// The program's replacements for the built-in texts of the grid, filter and editor components: most become
// Portuguese, two become empty, and some are installed with their own English text on purpose.
namespace PortugueseComponentTexts {

struct Row
{
    const char* family;
    const char* builtIn;
    const char* replacement;
};

const QList<Row>& rows();

// Installs every row into the component text table. Called once, before the main window shows a grid.
void install();

}
