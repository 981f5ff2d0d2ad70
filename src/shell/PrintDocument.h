// A paged document that the print preview shows, prints and exports: what the dialog seam
// needs of a report, without knowing how it is laid out.
#pragma once

#include <QString>

class QPagedPaintDevice;

class PrintDocument {
public:
    enum class Export { Pdf, Spreadsheet };

    virtual ~PrintDocument() = default;

    // The preview window's title and the suggested file name.
    virtual QString title() const = 0;
    virtual int pageCount() = 0;
    // Paints pages from..to (1-based; to 0 means the last) onto a printer or PDF writer, one
    // device page each, scaled to the device's page.
    virtual void paint(QPagedPaintDevice* device, int fromPage = 1, int toPage = 0) = 0;
    // Writes the document to a file, whole or not at all; false with a Chinese message.
    virtual bool write(Export kind, const QString& path, QString* error) = 0;

    // The preview's export buttons: asks for the file through the dialog seam (a cancelled
    // dialog writes nothing), writes it, and shows a message on failure. True when written.
    bool exportWithDialog(Export kind);
};
