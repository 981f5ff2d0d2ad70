// Times the printed reports on the demo test bank: the item set of the 566-item inventory
// (test 81) to PDF (goal: at most 1.5 s) and a test sheet with its 24 factors and the T-score
// profile chart (goal: at most 150 ms), each read, laid out and written; prints the median of
// several runs, its ratio to the goal and the page counts. Prints figures only.
//   bench_reports [--runs N]
#include "TestHome.h"
#include "data/ResultStore.h"
#include "reports/ItemSet.h"
#include "reports/TestSheet.h"
#include "reports/render/ReportRenderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {

struct Figure {
    double medianMs = 0;
    int pages = 0;
    qint64 bytes = 0;
};

template <typename Work> Figure measure(int runs, const QString& out, Work work)
{
    std::vector<double> times;
    Figure f;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f.pages = work(out);
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    f.medianMs = times[times.size() / 2];
    f.bytes = QFileInfo(out).size();
    return f;
}

void print(const char* what, const Figure& f, double goalMs)
{
    std::printf("%-46s %8.1f ms  goal %6.0f ms  ratio %.2f  pages %3d  %7lld bytes\n", what, f.medianMs, goalMs,
                f.medianMs / goalMs, f.pages, static_cast<long long>(f.bytes));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int runs = 5;
    const QStringList args = app.arguments();
    const int at = args.indexOf(QStringLiteral("--runs"));
    if (at > 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());

    TestHome home;
    QString error;
    if (!buildDemoBank(home.bankFile(), &error)) {
        std::fprintf(stderr, "demo bank: %s\n", qPrintable(error));
        return 1;
    }
    auto bank = home.openBank();
    auto info = home.openInfo();

    // A stored result of the inventory with its 24 scales, as the runner saves it.
    StoredResult r;
    r.userId = QStringLiteral("B1");
    r.userName = QStringLiteral("测试者");
    r.testName = bank->scalar(QStringLiteral("select name from treename where id=81")).toString();
    r.itemCount = 566;
    r.maxAverage = 2;
    r.total = 830;
    r.average = 1.5;
    r.conclusion = QStringLiteral("测验有效。");
    QSqlQuery scales = bank->run(QStringLiteral("select ez from hmez where hmid=81 order by id"));
    for (int k = 0; scales.next(); ++k)
        r.factors.push_back({scales.value(0).toString().trimmed(), 38.0 + (k * 7) % 45, 0,
                             QStringLiteral("正常范围：该量表的得分在一般水平。")});
    const int resultId = ResultStore(*info).save(r);

    QTemporaryDir dir;
    std::printf("reports on the demo bank, median of %d runs (read, lay out, write the PDF)\n", runs);
    int items = 0;
    const Figure itemSet = measure(runs, dir.filePath(QStringLiteral("items.pdf")), [&](const QString& out) {
        const ItemSetData data = ItemSet::read(*bank, 81);
        items = int(data.items.size());
        int pages = 0;
        report::writePdf(ItemSet::build(data, QStringLiteral("演示单位")), out, nullptr, &pages);
        return pages;
    });
    print(qPrintable(QStringLiteral("item set of test 81 (%1 items) to PDF").arg(items)), itemSet, 1500);

    const Figure sheet = measure(runs, dir.filePath(QStringLiteral("sheet.pdf")), [&](const QString& out) {
        const TestSheetData data = TestSheet::read(*info, bank.get(), resultId);
        int pages = 0;
        report::writePdf(TestSheet::build(data, QStringLiteral("演示单位")), out, nullptr, &pages);
        return pages;
    });
    print(qPrintable(QStringLiteral("test sheet, %1 factors and profile, to PDF").arg(r.factors.size())), sheet, 150);

    // Laying out alone (what the preview does before it paints a page).
    const Figure layout = measure(runs, QString(), [&](const QString&) {
        report::ReportRenderer renderer(ItemSet::build(ItemSet::read(*bank, 81), QStringLiteral("演示单位")));
        return renderer.pageCount();
    });
    print("item set of test 81, read and laid out only", layout, 1500);
    return 0;
}
