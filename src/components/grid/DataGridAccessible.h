#pragma once

class DataGrid;

// What screen readers see of a DataGrid as a whole: its parts, and while one is open the grid's pop-up (the
// rows' menu, the header menu, a column's filter list) as its last child. Qt lists pop-up windows under no
// window of the application, so an open menu or list would be found by its focus alone, never by walking
// the tree. A filter list names the grid as its parent; a menu keeps Qt's own interface, which names the
// application.
namespace DataGridAccessible {

// Makes Qt use this interface for every DataGrid; the grid calls it before it is first asked for.
void installFactory();

}
