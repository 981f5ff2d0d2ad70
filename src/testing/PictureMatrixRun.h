// The picture-matrix run (tests 18 and 48) without widgets: forward-only answers scored as they
// are given, the count correct per set, the IQ from the age and sex norm, and the save.
#pragma once

#include "AnswerJournal.h"
#include "ChoiceItems.h"
#include "ChoiceScorer.h"
#include "SessionContext.h"

#include <optional>

// The IQ of a total against a norm mean and deviation, and its grade.
struct IqGrade {
    int iq = 0;
    QString grade;
};
// IQ := integer part of (total - M) / S x 15 + 100; nullopt when S is 0.
std::optional<IqGrade> iqFor(double total, int mean, double sd);
// "极优" 130 and above ... "弱智" below 70.
QString iqGradeText(int iq);

class PictureMatrixRun {
public:
    PictureMatrixRun(Database& bank, SessionContext& session);

    // LoadTest: items, every factor of the test, scores 0, the first item.
    // False with the warning text when the test has no items.
    bool load(QString* warning);
    // The journal each answer is written to before the run moves on; nullptr for none.
    void setJournal(AnswerJournal* journal) { m_journal = journal; }
    // Continuing an interrupted run: the answers from the first item on are given again in order
    // (the run only moves forward and scores as it goes) up to the first position without one.
    RestoreCount continueFromJournal(const std::vector<SavedAnswer>& stored);

    int itemCount() const { return m_items.size(); }
    const ChoiceItems& items() const { return m_items; }
    int cursor() const { return m_cursor; } // 0-based; itemCount() once every item is answered
    bool finished() const { return m_cursor >= m_items.size() && !m_items.isEmpty(); }
    const ChoiceItem& currentItem() const { return m_items[m_cursor]; }
    QByteArray currentPicture() const;
    // "测试进行中..." + number + "/" + count.
    QString progressText() const;

    // Scores the answer (1..chc) of the current item and moves on; after the last item the
    // result is produced. False when the run is already finished or the number is out of range.
    bool answer(int number);

    // The result lines, once finished.
    const QStringList& resultLines() const { return m_lines; }
    const QVector<double>& itemScores() const { return m_itemScores; }
    // "保存测试": factor rows without an explanation, one item row per item.
    StoredResult storedResult() const;

private:
    void produceResult();

    Database& m_bank;
    SessionContext& m_session;
    ChoiceItems m_items;
    QVector<double> m_itemScores;
    AnswerJournal* m_journal = nullptr;
    QStringList m_lines;
    int m_cursor = 0;
};
