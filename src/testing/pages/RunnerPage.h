// The one interface through which the launcher holds a runner page, and the page a test's
// profile gets.
#pragma once

#include "data/TestProfile.h"

#include <QWidget>

class Database;

// A runner page (TFrame101 ... TFrame109). The launcher creates one per "开始测试" with
// createRunnerPage, places it in its page area and calls load() once; it frees the page by
// deleting it (the next "开始测试", or the launcher going away). From then on the page reads only
// SessionContext::current() and the two databases, never the launcher.
//
// A page builds widgets and calls a widget-free engine (ChoiceRun, InventoryRun,
// ScenarioRatingRun, ...) that tests and psydesk-cli drive directly: no SQL and no scoring here.
// The engine raises the session's unsaved-result flag when it scores; "保存测试" goes through
// saveScoredResult, which lowers it.
class RunnerPage : public QWidget {
    Q_OBJECT
public:
    // The object name is the kind's page class ("TFrame103").
    explicit RunnerPage(RunnerKind kind, QWidget* parent = nullptr);

    RunnerKind kind() const { return m_kind; }
    // The loading operation ("LoadTest"): reads the session's test from the bank and shows the
    // first item; a test the page cannot run is told in Chinese and leaves the page empty.
    virtual void load() = 0;
    // A scored result is on screen.
    virtual bool scored() const = 0;
    // A scored result on screen that has not been saved yet.
    bool hasUnsavedResult() const;

private:
    RunnerKind m_kind;
};

// The runner page of a test's profile, with the rules of that test; nullptr when this build has
// no page for the profile's runner (the launcher then says so). One case per runner kind.
RunnerPage* createRunnerPage(const TestProfile& profile, Database& bank, Database& info, QWidget* parent = nullptr);
