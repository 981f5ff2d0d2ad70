// The built-in answer key of the multiphasic inventory: 24 scales of (item, keyed answer) entries.
#pragma once

#include <QString>
#include <QVector>
#include <array>

class InventoryAnswerKey {
public:
    static constexpr int kScales = 24;
    // Item scores the key reads: 1 is a true answer, 2 a false one, anything else no answer.
    static constexpr int kTrue = 1;
    static constexpr int kFalse = 2;

    struct Entry {
        int item = 0;        // 1-based item number
        bool keyedTrue = false;
    };

    // The key held in the program's resources (scales/inventory-answer-key.txt).
    static const InventoryAnswerKey& builtIn();
    // Reads a key text; an empty key and the reason when the text is malformed.
    static InventoryAnswerKey parse(const QString& text, QString* error);

    const QVector<Entry>& scale(int k) const { return m_scales[k - 1]; } // k from 1
    int entryCount() const;
    int highestItem() const;

    // Raw scale scores: every entry adds 1 when its item's score is 1 and the entry is keyed
    // true, or the score is 2 and it is keyed false. itemScores[k - 1] is item k's score;
    // items beyond the vector count as unanswered.
    std::array<int, kScales> rawScores(const QVector<int>& itemScores) const;

private:
    std::array<QVector<Entry>, kScales> m_scales;
};
