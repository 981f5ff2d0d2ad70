// Export of a previewed document through the dialog seam.
#include "PrintDocument.h"

#include "Dialogs.h"

#include <QFileInfo>

bool PrintDocument::exportWithDialog(Export kind)
{
    const bool pdf = kind == Export::Pdf;
    const QString suffix = pdf ? QStringLiteral(".pdf") : QStringLiteral(".xlsx");
    QString path = Dialogs::instance().saveFileName(pdf ? QStringLiteral("导出PDF文件") : QStringLiteral("导出Excel文件"),
                                                    pdf ? QStringLiteral("PDF 文件 (*.pdf)")
                                                        : QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                                    title() + suffix);
    if (path.isEmpty())
        return false;
    // A name typed without a suffix gets .pdf or .xlsx appended. A name with another suffix, such
    // as report.txt, keeps it and is still written in the chosen format.
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    QString error;
    // write's own message is shown after a fixed prefix.
    if (!write(kind, path, &error)) {
        Dialogs::instance().warning(QStringLiteral("导出失败: ") + error);
        return false;
    }
    return true;
}
