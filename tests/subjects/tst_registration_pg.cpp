// The registration forms and the registration query page on the network database.
#include "RegistrationChecks.h"

using namespace RegistrationChecks;

// Runs the same registration checks on a PostgreSQL database that PgTestServer creates for each
// test function. There is no TestHome here.
class TestRegistrationPg : public QObject {
    Q_OBJECT
    std::unique_ptr<Database> m_db;
    std::unique_ptr<RecordingDialogs> m_dialogs;

    // Builds the two statements PostgreSQL needs for a refusing trigger. The first is a plpgsql
    // function that raises 'refused' when the condition holds and otherwise returns new. The
    // second is a row trigger that calls it before each insert or update on the table. For
    // example, refusal("refuse_contact", "tg_op = 'UPDATE'", "usexg") lets inserts on usexg
    // through and refuses each update.
    static QStringList refusal(const QString& trigger, const QString& when, const QString& table)
    {
        return {QStringLiteral("create function %1() returns trigger language plpgsql as "
                               "$$ begin if %2 then raise exception 'refused'; end if; return new; end $$")
                    .arg(trigger, when),
                QStringLiteral("create trigger %1 before insert or update on %2 for each row execute function %1()")
                    .arg(trigger, table)};
    }

private slots:
    void initTestCase() { Clock::setFixed(QDateTime(kToday, QTime(10, 15))); }
    void cleanupTestCase() { Clock::setFixed({}); }
    void init()
    {
        ConnectionSettings settings;
        QString why;
        // When the database cannot be created, the reason from createDatabase becomes the failure
        // message.
        if (!PgTestServer::createDatabase(QStringLiteral("registration"), &settings, &why))
            QFAIL(qPrintable(why));
        m_db = std::make_unique<Database>();
        // lastError of the Database gives the text of a failed open.
        QVERIFY2(m_db->open(settings), qPrintable(m_db->lastError()));
        m_dialogs = std::make_unique<RecordingDialogs>();
    }
    void cleanup()
    {
        scriptedDialogs().clear();
        m_dialogs.reset();
        // Only the connection is released, since this suite keeps no home directory.
        m_db.reset();
    }

    void minimalFirstVisit() { RegistrationChecks::minimalFirstVisit(*m_db, *m_dialogs); }
    void answersAsStored() { RegistrationChecks::answersAsStored(*m_db, *m_dialogs); }
    void clinicNumberCheck() { RegistrationChecks::clinicNumberCheck(*m_db, *m_dialogs); }
    void followUpWritesTheNextVisit() { RegistrationChecks::followUpWritesTheNextVisit(*m_db, *m_dialogs); }
    void failedSaveLeavesNothing()
    {
        // The condition on new.hmlr matches the local trigger, so both back ends refuse the same
        // answer row. Because the trigger fires before insert or update, the refusal lands on the
        // save's insert.
        RegistrationChecks::failedSaveLeavesNothing(
            *m_db, *m_dialogs,
            refusal(QStringLiteral("refuse_answer"), QStringLiteral("new.hmlr = '过去健康状况'"), QStringLiteral("usexx")));
    }
    void queryPageBrowses() { RegistrationChecks::queryPageBrowses(*m_db, *m_dialogs); }
    void queryPageEdits()
    {
        RegistrationChecks::queryPageEdits(*m_db, *m_dialogs,
                                           refusal(QStringLiteral("refuse_contact"), QStringLiteral("tg_op = 'UPDATE'"),
                                                   QStringLiteral("usexg")));
    }
};

QTEST_MAIN(TestRegistrationPg)
#include "tst_registration_pg.moc"
