// Saving a statistics grid to a spreadsheet file.
#include "StatExport.h"

#include "analysis/StatTable.h"
#include "data/SpreadsheetFile.h"
#include "shell/Dialogs.h"

#include <QApplication>
#include <QCursor>

// Asks the dialog seam for a target path and returns false if it comes back empty, adds the
// spreadsheet default suffix, then saves the whole table under a wait cursor, showing the error
// text through the dialogs when the save fails.
bool exportStatTable(const StatTable& table, const QString& caption, const QString& sheetName)
{
    Dialogs& dialogs = Dialogs::instance();
    QString path = dialogs.saveFileName(caption, SpreadsheetFile::fileDialogFilter());
    if (path.isEmpty())
        return false;
    path = SpreadsheetFile::withDefaultSuffix(path);
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = table.save(path, sheetName, &error);
    QApplication::restoreOverrideCursor();
    if (!saved)
        dialogs.warning(error);
    return saved;
}
