// Column widths of the list pages' grids: every caption and its usual value readable at once.
#pragma once

#include <QStringList>

class QTableView;

// Gives column c the width its caption and samples[c] (the widest value the column usually
// holds; the last column takes any room left) need, and makes the grid ask for room for all
// of its columns: the pages are shown at their own size, so a grid that asked for less would
// hide its last columns behind a scroll bar.
void fitGridColumns(QTableView* grid, const QStringList& samples);
