// An SPSS data file (.sav) written through libreadstat: declared variables with Chinese labels,
// then the rows in order; written under a temporary name and renamed, so it is whole or absent.
#pragma once

#include <QString>
#include <QVariantList>

#include <memory>

class SavFile {
public:
    enum class Kind { Number, Integer, Text, Date, DateTime };

    SavFile();
    ~SavFile(); // discards an unfinished file
    SavFile(const SavFile&) = delete;
    SavFile& operator=(const SavFile&) = delete;

    // Variables first: name (letters, digits, "_", starting with a letter), label shown by
    // SPSS, kind, and for text the largest length in characters.
    void addVariable(const QString& name, const QString& label, Kind kind, int maxChars = 0);
    // Then the file with the number of rows that will follow.
    bool open(const QString& path, long rowCount);
    // One value per variable: null for missing; texts longer than declared are cut.
    bool addRow(const QVariantList& values);
    bool finish();
    void discard();

    QString errorString() const { return m_error; }

    struct Impl;

private:
    bool fail(const QString& message);
    std::unique_ptr<Impl> m_impl;
    QString m_error;
};
