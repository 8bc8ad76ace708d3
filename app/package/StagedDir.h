#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DiskSync;

// The new version of a folder, built beside it and swapped in whole, so that the folder holds
// either its old tree or its new one and never a mix:
//
//   StagedDir stage(target);
//   stage.create(StagedDir::CopyOfTarget, {"package.zip"}, &error);
//   ... write into stage.path() ...
//   stage.commit(StagedDir::ExchangeOrRenames, &error); // the target now holds the new tree
//   stage.removeOld();                                  // the old tree, moved aside, goes
//
// A stage that was not committed is removed with the object. A process that dies on the way
// leaves siblings named ".<name>.unpack-" or ".<name>.old-" followed by six letters or digits (a
// stage or the old tree after an exchange; the old tree moved aside); clearLeftovers() puts such
// an old tree back when the target is missing and removes everything else of those forms, and
// nothing of another folder's (".<name>.old-1.unpack-Ab12Cd" is the stage of "<name>.old-1").
class StagedDir
{
public:
    enum Content
    {
        Empty,
        // Every entry of the target, files as hard links where the file system allows it (so
        // the copy is cheap); a file written into the stage must replace its link, never be
        // written through it (SafeUnzip does so).
        CopyOfTarget
    };
    enum SwapMode
    {
        // One atomic exchange; where the file system refuses it, two renames (target aside,
        // stage in) with the old tree put back when the second fails.
        ExchangeOrRenames,
        // Only the atomic exchange; a refusal keeps the old tree.
        ExchangeOnly
    };

    explicit StagedDir(const QString &target);
    ~StagedDir();
    StagedDir(const StagedDir &) = delete;
    StagedDir &operator=(const StagedDir &) = delete;

    // Creates the stage beside the target. Relative paths in skip (files or folders of the
    // target) are not copied. A missing target gives an empty stage.
    bool create(Content content, const QStringList &skip = QStringList(), QString *error = nullptr);
    QString path() const { return m_stage; }
    QString target() const { return m_target; }

    // Puts the stage in the target's place; the old tree, if any, stays aside until removeOld().
    // The stage's files and folders are written to the disk first (one flush of the file system),
    // the renames after them.
    // mayProceed, when given, is asked after the flush, right before the first rename: false (with
    // its reason) keeps the old tree and the stage.
    using Guard = std::function<bool(QString *why)>;
    bool commit(SwapMode mode, QString *error = nullptr, const Guard &mayProceed = Guard());
    bool isCommitted() const { return m_committed; }
    // Removes the old tree after a commit; true when nothing of it is left.
    bool removeOld();

    static void clearLeftovers(const QString &target);
    static QString stagePrefix(const QString &target); // "<parent>/.<name>.unpack-"
    static QString asidePrefix(const QString &target); // "<parent>/.<name>.old-"
    // The target whose stage or old tree lies at path (of exactly the forms clearLeftovers
    // removes): "<parent>/<name>"; empty for any other path.
    static QString targetOf(const QString &path);

    // The exchange of two paths (0 or -1 with errno, as renameat2 with RENAME_EXCHANGE). Tests put
    // in one that fails, to play a file system that cannot exchange; nullptr restores the real one.
    using ExchangeFunction = int (*)(const char *from, const char *to);
    static void setExchangeFunction(ExchangeFunction exchange);

private:
    bool copyTarget(const QStringList &skip, QString *error);
    // The names in the target's folder, after they changed.
    void syncParent() const;

    QString m_target;
    QString m_stage;
    QString m_old;                    // where the old tree lies after the commit
    std::unique_ptr<DiskSync> m_disk; // opened with the stage, flushed before the commit
    bool m_committed = false;
};
