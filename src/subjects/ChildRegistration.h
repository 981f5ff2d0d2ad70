// The saves of the child registration forms: a first visit and a follow-up visit, each as one
// transaction over usebb, usekb, usexg and usexx.
#pragma once

#include <QDate>
#include <QString>
#include <vector>

class Database;

struct RegistrationContact {
    QString name;
    QString relation; // "父", "母" or "外祖父母"
    QString tel;
};

// The base data tabs of both forms.
struct RegistrationBaseData {
    QString mzh; // clinic number
    QString name;
    QString sex;
    QDate birth;
    QString tel;
    QString addr;
    QString hcm; // height as typed
    QString wkg; // weight as typed
    QString cx;  // "城市" or "农村"
    RegistrationContact filler;
    RegistrationContact second;
};

struct RegistrationAnswer {
    QString caption; // usexx.hmlr
    QString answer;  // usexx.hmjg
};

// A registered child as the follow-up form shows it.
struct RegisteredChild {
    QString mzh;
    QString name;
    QString sex;
    QDate birth;
    QString visits; // usebb.hwno as text; empty when null
};

class ChildRegistration {
public:
    explicit ChildRegistration(Database& db) : m_db(db) {}

    enum class Outcome {
        Saved,
        Incomplete, // name or clinic number empty: nothing written
        Duplicate,  // the clinic number exists already: nothing written
        NoChild,    // follow-up without a chosen child: nothing written
    };

    // True when a child is registered under this clinic number. Throws DbError.
    bool clinicNumberExists(const QString& mzh);

    // Writes visit 1 of a new child: its usebb row, the visit's usekb row, the two contacts
    // and one usexx row per answer, all or nothing. Throws DbError (nothing is written then).
    Outcome saveFirstVisit(const RegistrationBaseData& data, const std::vector<RegistrationAnswer>& answers);

    // Writes the visit after pastVisits (the count the form shows, as text) and raises
    // usebb.hwno to it, all or nothing. Returns the new visit number in *visit.
    Outcome saveFollowUp(const QString& pastVisits, const RegistrationBaseData& data,
                         const std::vector<RegistrationAnswer>& answers, int* visit);

    // The entries of the follow-up form's child chooser, mzh + "#" + name, in the order of registration.
    std::vector<QString> chooserEntries();
    // The clinic number of a chooser entry: its text before the first "#".
    static QString clinicNumberOfEntry(const QString& entry);
    // The child under a clinic number; false when there is none.
    bool findChild(const QString& mzh, RegisteredChild* child);

private:
    void insertVisit(const RegistrationBaseData& data, int visit, const std::vector<RegistrationAnswer>& answers);

    Database& m_db;
};
