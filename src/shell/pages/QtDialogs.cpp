// Message boxes through QMessageBox, file names through QFileDialog, text through QInputDialog.
#include "QtDialogs.h"

#include "shell/PrintDocument.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolBar>

QWidget* QtDialogs::parentWindow()
{
    // This is null when no window of the application is active; the dialogs are then created
    // without a parent.
    return QApplication::activeWindow();
}

QString QtDialogs::titleOr(const QString& title)
{
    // An empty title falls back to Dialogs::applicationTitle().
    return title.isEmpty() ? Dialogs::applicationTitle() : title;
}

Dialogs::Answer QtDialogs::message(Icon icon, Buttons buttons, const QString& text, const QString& title)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(titleOr(title));
    box.setText(text);
    // Plain text, so markup-like characters in a message are shown as typed and not read as rich
    // text.
    box.setTextFormat(Qt::PlainText);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    // Button captions in Chinese whatever translations are installed.
    switch (buttons) {
    case Buttons::Ok:
        // addButton returns the created button, so its caption can be replaced with the Chinese
        // one.
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        break;
    case Buttons::YesNo:
        box.addButton(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.addButton(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        // Enter answers Yes.
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Buttons::OkCancel:
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.addButton(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
        box.setDefaultButton(QMessageBox::Ok);
        break;
    }
    box.exec();
    // When no standard button was clicked, clickedButton() does not map to Yes, No or Ok, and the
    // fallback below decides.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        break;
    }
    // Closed with Escape or the title bar: the safe answer.
    switch (buttons) {
    case Buttons::Ok:
        return Answer::Ok;
    case Buttons::YesNo:
        return Answer::No;
    case Buttons::OkCancel:
        return Answer::Cancel;
    }
    // Reached only for a Buttons value outside the three cases above.
    return Answer::Cancel;
}

QString QtDialogs::openFileName(const QString& caption, const QString& filter, const QString& dir)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption, dir, filter);
}

QString QtDialogs::saveFileName(const QString& caption, const QString& filter, const QString& dir)
{
    return QFileDialog::getSaveFileName(parentWindow(), caption, dir, filter);
}

std::optional<QString> QtDialogs::inputText(const QString& caption, const QString& label,
                                            const QString& initial)
{
    QInputDialog dialog(parentWindow());
    // The fallback is the same as in message: an empty caption gives the application title.
    dialog.setWindowTitle(caption.isEmpty() ? titleOr({}) : caption);
    dialog.setLabelText(label);
    dialog.setTextValue(initial);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // Cancel or closing gives nullopt, which tells it apart from an accepted empty text.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void QtDialogs::printPreview(PrintDocument& document)
{
    // A4 portrait with zero margins and full-page mode, so PrintDocument::paint positions
    // everything against the whole sheet.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
    printer.setDocName(document.title());
    QPrintPreviewDialog preview(&printer, parentWindow());
    preview.setWindowTitle(QStringLiteral("打印预览 - ") + document.title());
    // The preview is the connection's context, so the lambdas are dropped with the dialog. The
    // captured document outlives them because exec() blocks until the dialog closes.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&document](QPrinter* device) {
        // A page range is passed only when the user chose one; otherwise the call gets first page
        // 1 and last page 0, as PrintDocument::paint reads them.
        const bool range = device->printRange() == QPrinter::PageRange;
        document.paint(device, range ? device->fromPage() : 1, range ? device->toPage() : 0);
    });
    // The platform dialog offers print, page set-up and zoom; the exports are added to its toolbar.
    if (auto* toolBar = preview.findChild<QToolBar*>()) {
        toolBar->addSeparator();
        QObject::connect(toolBar->addAction(QStringLiteral("导出PDF")), &QAction::triggered, &preview,
                         [&document] { document.exportWithDialog(PrintDocument::Export::Pdf); });
        QObject::connect(toolBar->addAction(QStringLiteral("导出Excel")), &QAction::triggered, &preview,
                         [&document] { document.exportWithDialog(PrintDocument::Export::Spreadsheet); });
    }
    preview.resize(900, 800);
    preview.exec();
}

bool QtDialogs::exec(QDialog& dialog)
{
    // Only an accepted dialog gives true; reject or close gives false.
    return dialog.exec() == QDialog::Accepted;
}
