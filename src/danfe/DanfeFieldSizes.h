#pragma once

struct NfeDocument;

// What a DANFE prints of a note is bounded by the sizes the national layout gives its fields (xProd 120
// characters, natOp 60, infCpl 5,000...): a longer text, which no authorised note has, is cut to its field's
// size with a visible mark, so a hostile document costs the layout no more than the largest valid one.
namespace DanfeFieldSizes {

// The note with every text it prints cut to its field's size.
NfeDocument bounded(const NfeDocument& note);

}
