// The dialog seam and its scripted implementation.
#include "Dialogs.h"
#include "PrintDocument.h"

#include "AppConfig.h"

// This instance answers whenever none is installed, including after setInstance(nullptr). With no
// unscripted handler set, the first unscripted question stops the process.
static ScriptedDialogs s_fallback;
static Dialogs* s_instance = nullptr;
static QString s_applicationTitle;

QString Dialogs::applicationTitle()
{
    // An empty title, including one never set, falls back to AppConfig::productTitle().
    return s_applicationTitle.isEmpty() ? AppConfig::productTitle() : s_applicationTitle;
}

void Dialogs::setApplicationTitle(const QString& title)
{
    s_applicationTitle = title;
}

Dialogs& Dialogs::instance()
{
    return s_instance ? *s_instance : s_fallback;
}

void Dialogs::setInstance(Dialogs* dialogs)
{
    s_instance = dialogs;
}

Dialogs::Answer ScriptedDialogs::message(Icon icon, Buttons buttons, const QString& text, const QString&)
{
    m_shown.push_back({icon, buttons, text});
    // Ok-only boxes return without taking a scripted answer, so the answer queue holds answers for
    // questions only.
    if (buttons == Buttons::Ok)
        return Answer::Ok;
    if (m_answers.empty()) {
        unscripted(QStringLiteral("unscripted question: ") + text);
        // With nothing queued, the handler is told first. YesNo then gets No, and OkCancel gets
        // Cancel.
        return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
    }
    const Answer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

bool ScriptedDialogs::exec(QDialog& dialog)
{
    if (m_dialogs.empty()) {
        unscripted(QStringLiteral("unscripted dialog"));
        return false;
    }
    // Moved out before pop_front, which destroys the stored driver.
    const DialogDriver driver = std::move(m_dialogs.front());
    m_dialogs.pop_front();
    return driver(dialog);
}

void ScriptedDialogs::unscripted(const QString& what)
{
    if (m_unscripted)
        m_unscripted(what);
    else
        qFatal("%s", qPrintable(what));
}

QString ScriptedDialogs::openFileName(const QString&, const QString&, const QString&)
{
    // An empty queue gives an empty name, meaning cancelled, and is not reported as unscripted.
    if (m_fileNames.empty())
        return {};
    QString name = m_fileNames.front();
    m_fileNames.pop_front();
    return name;
}

QString ScriptedDialogs::saveFileName(const QString& caption, const QString& filter, const QString& dir)
{
    // Both file dialogs share one queue, so pushed names are taken in call order by either kind.
    return openFileName(caption, filter, dir);
}

std::optional<QString> ScriptedDialogs::inputText(const QString&, const QString&, const QString&)
{
    // An empty queue cancels, and so does a pushed nullopt.
    if (m_inputs.empty())
        return std::nullopt;
    auto text = m_inputs.front();
    m_inputs.pop_front();
    return text;
}

void ScriptedDialogs::printPreview(PrintDocument& document)
{
    m_previews.push_back({document.title(), document.pageCount()});
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Shown& s : m_shown)
        list << s.text;
    return list;
}

void ScriptedDialogs::clear()
{
    // The unscripted handler is not reset.
    m_answers.clear();
    m_fileNames.clear();
    m_inputs.clear();
    m_dialogs.clear();
    m_shown.clear();
    m_previews.clear();
}
