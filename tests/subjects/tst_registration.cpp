// The registration forms and the registration query page on the local database.
#include "RegistrationChecks.h"

using namespace RegistrationChecks;

class TestRegistration : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RecordingDialogs> m_dialogs;

private slots:
    // Fixing the clock before any test runs makes the dates the forms write fall on kToday at
    // 10:15. cleanupTestCase clears the fixed time by passing an empty QDateTime.
    void initTestCase() { Clock::setFixed(QDateTime(kToday, QTime(10, 15))); }
    void cleanupTestCase() { Clock::setFixed({}); }
    void init()
    {
        m_home = std::make_unique<TestHome>();
        m_db = m_home->openInfo();
        m_dialogs = std::make_unique<RecordingDialogs>();
    }
    void cleanup()
    {
        // Scripted answers that a failed check left unused are cleared so they cannot answer a
        // dialog in the next test. The recorder, the database and the home are then released in
        // the reverse order of their creation.
        scriptedDialogs().clear();
        m_dialogs.reset();
        m_db.reset();
        m_home.reset();
    }

    void minimalFirstVisit() { RegistrationChecks::minimalFirstVisit(*m_db, *m_dialogs); }
    void answersAsStored() { RegistrationChecks::answersAsStored(*m_db, *m_dialogs); }
    void clinicNumberCheck() { RegistrationChecks::clinicNumberCheck(*m_db, *m_dialogs); }
    void followUpWritesTheNextVisit() { RegistrationChecks::followUpWritesTheNextVisit(*m_db, *m_dialogs); }
    void failedSaveLeavesNothing()
    {
        // The trigger aborts only the insert of the answer row whose hmlr is '过去健康状况'. The save
        // therefore fails partway through, which lets the check confirm that nothing of it was
        // kept.
        RegistrationChecks::failedSaveLeavesNothing(
            *m_db, *m_dialogs,
            {QStringLiteral("create trigger refuse_answer before insert on usexx when new.hmlr='过去健康状况' "
                            "begin select raise(abort, 'refused'); end")});
    }
    void queryPageBrowses() { RegistrationChecks::queryPageBrowses(*m_db, *m_dialogs); }
    void queryPageEdits()
    {
        // This trigger refuses every update of usexg, so any contact edit saved from the query
        // page fails.
        RegistrationChecks::queryPageEdits(
            *m_db, *m_dialogs,
            {QStringLiteral("create trigger refuse_contact before update on usexg "
                            "begin select raise(abort, 'refused'); end")});
    }
};

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"
