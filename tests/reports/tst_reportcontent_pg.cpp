// The reports on the network database: the joined rows under the network kind's column names,
// the total report's network layout with the factor explanations, the single-test cross table
// and the test sheet, read from the real server.
#include "TestHome.h"
#include "data/ResultStore.h"
#include "reports/PersonalReports.h"
#include "reports/TestSheet.h"
#include "reports/render/ReportRenderer.h"

#include <QtTest>

using namespace report;

class TestReportContentPg : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> m_db;

    // Builds one result for subject P1 and returns the value of ResultStore::save. Factor 甲 scores
    // a with average a / 2, factor 乙 is fixed at 1 and 0.5, and the total is a + 1; for example, a
    // = 4 gives a total of 5.
    int save(const QString& test, const QDateTime& at, double a, const QString& explanation)
    {
        StoredResult r;
        r.userId = QStringLiteral("P1");
        r.userName = QStringLiteral("王五");
        r.testName = test;
        r.savedAt = at;
        r.total = a + 1;
        r.average = 1;
        r.maxAverage = 4;
        r.itemCount = 2;
        r.conclusion = QStringLiteral("O'结论");
        // Only 甲 carries an explanation, so each result contributes at most one explanation to the
        // reports.
        r.factors = {{QStringLiteral("甲"), a, a / 2, explanation}, {QStringLiteral("乙"), 1, 0.5, QString()}};
        return ResultStore(*m_db).save(r);
    }

private slots:
    void initTestCase()
    {
        ConnectionSettings settings;
        QString why;
        // Without a server database no slot can run, so the whole case fails with the reason that
        // was reported.
        if (!PgTestServer::createDatabase(QStringLiteral("reportcontent"), &settings, &why))
            QFAIL(qPrintable(why));
        m_db = std::make_unique<Database>();
        QVERIFY2(m_db->open(settings), qPrintable(m_db->lastError()));
        // A leap-day birth date, so the birthText check shows the date kept exactly as 1980-02-29.
        addSubject(*m_db, QStringLiteral("P1"), QStringLiteral("王五"), QStringLiteral("女"), QDate(1980, 2, 29));
        // The three results are saved out of date order (May, January, September). The trend test
        // expects time order, and the test sheet test expects result 1 to be this May result.
        save(QStringLiteral("X"), QDateTime(QDate(2024, 5, 1), QTime(8, 0)), 4, QStringLiteral("甲的解释"));
        // An empty explanation, which gives the "" entry in the sorted explanation list.
        save(QStringLiteral("X"), QDateTime(QDate(2024, 1, 1), QTime(8, 0)), 2, QString());
        save(QStringLiteral("X"), QDateTime(QDate(2024, 9, 1), QTime(8, 0)), 6, QStringLiteral("甲高"));
    }

    void totalReportInTheNetworkLayout()
    {
        QCOMPARE(PersonalReports::formOf(m_db->dialect()), JoinForm::Network);
        const auto rows = PersonalReports::readJoined(*m_db, PersonalReports::totalCondition(), {QStringLiteral("P1")});
        // Six rows: three saved results with two factors each.
        QCOMPARE(rows.size(), 6);
        // Network-kind column names carry a "_1" suffix in the joined rows.
        QVERIFY(rows[0].contains(QStringLiteral("hmna_1")));
        QVERIFY(rows[0].contains(QStringLiteral("type_1")));
        const ReportSubject subject = PersonalReports::readSubject(*m_db, QStringLiteral("P1"));
        QCOMPARE(subject.birthText(), QStringLiteral("1980-02-29"));
        const Document doc = PersonalReports::totalReport(subject, rows, JoinForm::Network, QStringLiteral("U"));
        int groups = 0;
        QStringList explanations;
        // Only bands named "result …" are result groups; headers and other bands are skipped.
        for (const Band& band : doc.bands) {
            if (!band.name.startsWith(QLatin1String("result ")))
                continue;
            ++groups;
            // In each group, position 4 holds the factor table and position 3 the conclusion box.
            // std::get throws if the element at that position has another type.
            const auto factors = std::get<Table>(band.elements[4]);
            QCOMPARE(factors.headings, QStringList({"因子名称", "总分S", "平均分V", "测试结论"}));
            QCOMPARE(factors.rows.size(), 2);
            // Row 0 is factor 甲, and column 3 holds its explanation.
            explanations << factors.rows[0][3].toString();
            QCOMPARE(std::get<TextBox>(band.elements[3]).text, QStringLiteral("O'结论"));
        }
        QCOMPARE(groups, 3);
        // Sorting makes the comparison independent of the order in which the groups appear.
        explanations.sort();
        QCOMPARE(explanations, QStringList({"", "甲的解释", "甲高"}));
        QVERIFY(ReportRenderer(doc).pageCount() >= 1);
    }

    void trendOnTheServer()
    {
        const auto rows = PersonalReports::readJoined(*m_db, PersonalReports::trendCondition(),
                                                      {QStringLiteral("P1"), QStringLiteral("X")});
        const Document doc = PersonalReports::trendReport(PersonalReports::readSubject(*m_db, "P1"), "X", rows,
                                                          JoinForm::Network, QStringLiteral("U"));
        // If the band holds more than one CrossTable, the last one found is used.
        const CrossTable* cross = nullptr;
        for (const Element& e : doc.band("cross")->elements)
            if (const auto* c = std::get_if<CrossTable>(&e))
                cross = c;
        QVERIFY(cross);
        QStringList lines;
        for (const QVariantList& row : cross->toTable().rows) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << cellText(v);
            lines << cells.join(QLatin1Char('|'));
        }
        // Each line reads time|甲|乙|total. For example, January has a = 2, so it shows 2|1|3. The
        // rows are in time order even though they were saved as May, January, September.
        QCOMPARE(lines, QStringList({"2024-01-01 08:00|2|1|3", "2024-05-01 08:00|4|1|5", "2024-09-01 08:00|6|1|7"}));
        QCOMPARE(PersonalReports::testsOf(*m_db, "P1"), QStringList({"X"}));
    }

    void testSheetOnTheServer()
    {
        const TestSheetData data = TestSheet::read(*m_db, nullptr, 1);
        QVERIFY(data.found);
        QCOMPARE(cellText(data.time), QStringLiteral("2024-05-01 08:00"));
        // Only 甲 has an explanation, so the text is name, full-width colon, explanation,
        // full-width semicolon, then the overall conclusion. 乙 adds nothing.
        QCOMPARE(TestSheet::combinedConclusion(data.factors, data.conclusion), QStringLiteral("甲：甲的解释；O'结论"));
        // No result has id 99, so found stays false.
        QVERIFY(!TestSheet::read(*m_db, nullptr, 99).found);
    }
};

QTEST_MAIN(TestReportContentPg)
#include "tst_reportcontent_pg.moc"
