// "保存到EXCEL" of the statistics pages: asks for a file through the dialog seam and writes
// every row of a table to it as a workbook or CSV.
#pragma once

class QString;
class StatTable;

// Cancel changes nothing; a failure shows its message. True when a file was written.
bool exportStatTable(const StatTable& table, const QString& caption, const QString& sheetName);
