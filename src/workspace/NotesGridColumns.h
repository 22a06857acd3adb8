#pragma once

class DataGrid;

// The notes result's columns as the main window's grid shows them: captions, fields and design widths, the
// day column's group summary, and the key check and XML authenticity columns, offered in the customisation
// but hidden at first. Whatever shows or measures the grid as the accountant sees it sets it up through here.
namespace NotesGridColumns {

void addTo(DataGrid& grid);

}
