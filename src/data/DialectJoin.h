// The engine difference of the personal reports: how the two database kinds name the columns
// of a join (implemented with the rest of Dialect, in Dialect.cpp).
#pragma once

#include "Dialect.h"

#include <QStringList>

// The names under which a join's columns are read, given as "table.column" in select-list order.
// The two database kinds of the reports name a column that occurs in both tables differently:
// the local kind by table ("jg.hmna", "jgmx.hmna"), the network kind by a plain first
// occurrence and a numbered repeat ("hmna", "hmna_1"); a column that occurs once is plain in
// both. The personal reports keep one layout per kind and read the rows by these names.
QStringList joinColumnNames(const Dialect& dialect, const QStringList& qualifiedColumns);
