// Saved progress of the two long tests: the answers given so far, by test and subject (testsave).
#pragma once

#include "data/Database.h"

#include <QString>
#include <vector>

struct SavedAnswer {
    int position = 0; // item number - 1
    QString answer;   // an answer code, or a rating as text ("0", "1")
};

class SavedProgress {
public:
    explicit SavedProgress(Database& info) : m_info(info) {}

    // "select * from testsave where hmid=:l and userid=:k", in the order returned.
    std::vector<SavedAnswer> load(int hmid, const QString& userId);
    // Replaces the stored set of this test and subject in one transaction, so that a failure
    // part-way leaves the earlier set whole. Throws DbError.
    void replace(int hmid, const QString& userId, const std::vector<SavedAnswer>& answers);
    // "delete from testsave where hmid=:p and userid=:k". Throws DbError.
    void remove(int hmid, const QString& userId);

private:
    Database& m_info;
};

// The texts of the save and the resume question; `inventory` picks the inventory's wording.
QString saveProgressQuestion(bool inventory);
QString progressSavedMessage();
QString resumeQuestion();
// Told after resuming when stored answers could not be put back (their items are gone).
QString unrestoredAnswersMessage(int count);
