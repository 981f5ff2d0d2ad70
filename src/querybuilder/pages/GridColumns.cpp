// Grid column widths from the captions and sample values in the grid's own fonts.
#include "GridColumns.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>

void fitGridColumns(QTableView* grid, const QStringList& samples)
{
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(grid->font());
    // The cell's own margins on both sides, as the style draws them, and a little air.
    const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 12;
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const QString text = grid->model()->headerData(c, Qt::Horizontal).toString();
        const int caption = header->fontMetrics().horizontalAdvance(text)
                            + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 12;
        const int value = samples.value(c).isEmpty() ? 0 : metrics.horizontalAdvance(samples.at(c)) + margins;
        const int width = std::max(caption, value);
        grid->setColumnWidth(c, width);
        total += width;
    }
    const int frame = 2 * grid->frameWidth();
    const int vertical = grid->verticalHeader()->isVisible() ? grid->verticalHeader()->width() : 0;
    grid->setMinimumWidth(total + frame + vertical + grid->verticalScrollBar()->sizeHint().width());
}
