// Checks on list grids as a person sees them: every column on screen and readable.
#pragma once

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTest>

// Every column of the grid lies inside its viewport, without scrolling, and is at least as
// wide as its caption needs.
inline void checkEveryColumnShownWhole(QTableView* grid)
{
    QHeaderView* header = grid->horizontalHeader();
    QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c))
            continue;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <= grid->viewport()->width(),
                 qPrintable(caption + QStringLiteral(" lies beyond the grid's right edge")));
        const int captionWidth = header->fontMetrics().horizontalAdvance(caption)
                                 + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        QVERIFY2(header->sectionSize(c) >= captionWidth,
                 qPrintable(caption + QStringLiteral(" is narrower than its caption")));
    }
}
