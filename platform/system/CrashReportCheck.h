#pragma once

#include <QDir>
#include <QFileInfoList>
#include <QString>
#include <QStringList>

#include <functional>

// At start: when a run left a dump that was not offered yet, asks whether to report it and on
// yes starts the report program "./Brannoc" detached with the log file, the dump and the user
// id. Each dump is offered once, newest first, one question per start at most.
class CrashReportCheck
{
public:
    using Question = std::function<bool()>;
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit CrashReportCheck(const QString &workingDirectory = QDir::currentPath());

    // Tests answer without a dialog and record the start instead of running a program.
    void setQuestion(Question question);
    void setStarter(Starter starter);

    // File name of the newest dump not offered yet; empty when there is none.
    QString newDump() const;

    // Returns true when the report program was started.
    bool run(int userId);

    // The defaults: a message box "Do you want to report error?" and a detached start.
    static bool askWithMessageBox();
    bool startDetached(const QString &program, const QStringList &arguments) const;

private:
    QString markerPath() const;
    QFileInfoList dumpsNewestFirst() const;
    void markOffered(const QString &dump) const;

    QString m_workingDirectory;
    QString m_dumpDirectory;
    Question m_question;
    Starter m_starter;
};
