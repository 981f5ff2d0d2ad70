// The personal report pages: TFrame6 "个人测评项目总项式报表打印" (every result of a subject)
// and TFrame14 "个人测评项目单项式报表打印" (one test of a subject over its occasions).
#pragma once

#include "reports/PersonalReports.h"
#include "shell/PageContext.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QVBoxLayout;

// The subject chosen on a page: it lasts for the whole program run, one per page class.
struct ChosenReportSubject {
    QString id;
    QString name;
};

class TFrame6 : public QWidget {
    Q_OBJECT
public:
    static ChosenReportSubject selection();
    static void resetSelection();

    explicit TFrame6(const PageContext& ctx, QWidget* parent = nullptr);
    ~TFrame6() override;

    // Fills the subject chooser.
    void fill();
    void RzComboBox1Change();
    void RzBitBtn1Click(); // "打印"

    QComboBox* subjectBox() const { return m_subjects; }
    const std::optional<report::Document>& lastReport() const { return m_lastReport; }

private:
    PageContext m_ctx;
    QComboBox* m_subjects = nullptr;
    std::optional<report::Document> m_lastReport;
};

class TFrame14 : public QWidget {
    Q_OBJECT
public:
    static ChosenReportSubject selection();
    static void resetSelection();

    explicit TFrame14(const PageContext& ctx, QWidget* parent = nullptr);
    ~TFrame14() override;

    void fill();
    // Reads the subject's sex and birth date and fills the test chooser.
    void RzComboBox1Change();
    void RzBitBtn1Click(); // "打印"

    QComboBox* subjectBox() const { return m_subjects; }
    QComboBox* testBox() const { return m_tests; }
    const std::optional<report::Document>& lastReport() const { return m_lastReport; }

private:
    void readSubject();

    PageContext m_ctx;
    QComboBox* m_subjects = nullptr;
    QComboBox* m_tests = nullptr;
    ReportSubject m_subject;
    std::optional<report::Document> m_lastReport;
};
