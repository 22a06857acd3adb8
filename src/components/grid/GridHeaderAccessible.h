#pragma once

class GridHeaderView;

// What screen readers see of a DataGrid's header: a row named "Column header" whose children are the visible
// sections, left to right, each a column header named by its caption and described by its sort and filter
// state (the model's Qt::AccessibleDescriptionRole). The section with the keyboard focus is the focused
// child; a section's actions sort by it and open the header menu.
namespace GridHeaderAccessible {

// Makes Qt use these interfaces for every GridHeaderView; the header calls it before it is first asked for.
void installFactory();
// The child index of a section (visible sections in visual order); -1 for a hidden or unknown one.
int childOfSection(const GridHeaderView* header, int logicalIndex);

}
