// The input methods that the desktop's input-method framework offers (IBus or Fcitx), for the
// input-method page.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

struct InputMethodList {
    QString framework;  // "IBus", "Fcitx 5", "Fcitx"; empty when none is running
    QStringList names;  // in the framework's order
};

class InputMethods {
public:
    // What the detection reads from the system; tests give their own.
    struct Probe {
        std::function<QStringList()> runningPrograms; // process names
        // Runs a program and returns its standard output; empty when it fails.
        std::function<QString(const QString& program, const QStringList& args)> output;
        QString configHome; // ~/.config
    };
    static Probe systemProbe();

    static InputMethodList detect(const Probe& probe);
    // The system's list, or the one a test has set.
    static InputMethodList current();
    // Replaces the system's list (tests); an empty function returns to the system.
    static void setSource(std::function<InputMethodList()> source);

    // Parsers of the frameworks' own lists.
    static QStringList parseIbusEngines(const QString& gsettingsValue);
    static QStringList parseFcitx5Profile(const QString& text);
    static QStringList parseFcitx4Profile(const QString& text);
};
