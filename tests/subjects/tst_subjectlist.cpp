// Subject rows on the local database: writes, refusals, cascade delete, search.
#include "SubjectListChecks.h"

// Runs the shared subject-list checks on a local database that a fresh TestHome provides for each
// test function.
class TestSubjectList : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;

private slots:
    void init() {
        m_home = std::make_unique<TestHome>();
        m_db = m_home->openInfo();
    }
    void cleanup() {
        m_db.reset();
        m_home.reset();
    }

    void cascadeDelete() { SubjectListChecks::cascadeDelete(*m_db); }
    void failedCascadeKeepsEverything() {
        // The SQLite trigger refuses every delete from testsave. A cascade that reaches that table
        // therefore fails, and the check confirms that the whole delete was undone.
        SubjectListChecks::failedCascadeKeepsEverything(
            *m_db, {QStringLiteral("create trigger refuse before delete on testsave begin "
                                   "select raise(abort, 'refused'); end")});
    }
    void writesAndRefusals() { SubjectListChecks::writesAndRefusals(*m_db); }
    void apostropheSearch() { SubjectListChecks::apostropheSearch(*m_db); }
    // Each _data slot forwards to the shared table, so the local and network suites run the same
    // rows.
    void columnLimits_data() { SubjectListChecks::columnLimits_data(); }
    void columnLimits() { SubjectListChecks::columnLimits(*m_db); }
    void likeCases_data() { SubjectListChecks::likeCases_data(); }
    void likeCases() { SubjectListChecks::likeCases(*m_db); }
    void injectionCases_data() { SubjectListChecks::injectionCases_data(); }
    void injectionCases() { SubjectListChecks::injectionCases(*m_db); }
};

QTEST_MAIN(TestSubjectList)
#include "tst_subjectlist.moc"
