#pragma once

// A column of one of the window's lists: what the grid shows it as and how much of the printed line it
// takes. The field is the model's header text, by which the grid and the printed list find the column.
struct TaxListColumn
{
    const char* caption;
    const char* field;
    int width; // the grid's width for it, in pixels; the list scrolls sideways when they are wider together
    int printedShare; // of the printed line, out of 1000; 0: left off the paper, which has no room for it
    bool amount; // money, right-aligned
    const char* printedCaption = nullptr; // shorter on paper, where the columns share one line; else caption
};
