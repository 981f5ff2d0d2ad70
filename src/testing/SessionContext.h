// The process-wide state of the current subject, test and run.
#pragma once

#include <QString>
#include <QVector>

// One factor (scale) of the current run, in hmez.id order.
struct tmx {
    QString name;        // hmez.ez, trimmed
    int count = 0;
    double sum = 0;
    double average = 0;
    QString explanation; // the norm text found
    QString itemList;    // hmez.topid: ",1,2,3,"

    bool contains(int item) const;
};

using FactorTable = QVector<tmx>;

struct SessionContext {
    QString subjectId;
    QString subjectName;
    QString subjectSex;       // "男" or "女"
    QString testSex;          // "男", "女" or "男女"
    double age = 0;           // whole months; adjusted whole years for tests 18 and 48
    int hmid = 0;
    QString testName;
    int factorCount = 0;
    double total = 0;
    double average = 0;
    int itemCount = 0;
    int optionCount = 0;
    QString conclusion;
    double maxAverage = 0;    // treename.maxavg, stored as jg.maxavgcount
    int maxAge = 0;           // months
    int minAge = 0;           // months
    FactorTable factors;

    // The unsaved-result flag: false at start, true between a scored result shown by a runner and
    // its successful save. A runner engine raises it when its scoring completes, saveScoredResult
    // lowers it; the inventory's load also lowers it. Nothing else writes it.
    bool unsavedResult() const { return m_unsavedResult; }
    void setUnsavedResult(bool value) { m_unsavedResult = value; }

    // The one instance of the process.
    static SessionContext& current();
    // Back to the start-up state (tests only; the program never resets it).
    void reset() { *this = SessionContext(); }

private:
    bool m_unsavedResult = false;
};
