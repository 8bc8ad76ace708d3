#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

class QWebEngineProfile;

// Keeps the local pages of a profile inside their own folder. A page loaded from under one of the
// guard's folders loads and reads local files (file://) under that folder only; a page from
// anywhere else, or with no local address (about:blank, a remote page), reads no local file at
// all. A document loaded into the view (its main frame) is a page of its own, whatever the view
// showed before: it loads when one of the folders holds it. A refused request fails in the page
// and is logged; requests of other schemes pass.
// While a document replaces a blank page, the view names the blank page as the first party of the
// document's own first requests for a moment; a request that names a blank page is the document's
// loaded last.
// Symbolic links are followed before the comparison, so a link cannot lead out of a folder.
class LocalFileGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit LocalFileGuard(QObject *parent = nullptr);

    // A folder whose pages may read the files under it (it need not exist yet).
    void addFolder(const QString &folder);
    // A folder of folders: each folder directly under it is a page folder of its own (one per
    // downloaded document), whose pages cannot read the others'.
    void addFolderOfFolders(const QString &parent);

    // The folder that the pages at that address may read (resolved), or an empty text.
    QString pageFolder(const QUrl &page) const;
    // Whether a page at that address may load the request; document: the request is the view's
    // own document (a main frame).
    bool allows(const QUrl &request, const QUrl &page, bool document = false) const;

    // Decides a request as the profile's requests are decided (firstParty: the page the view names
    // for it), keeping a document let in as the one loaded last. True when the request may load.
    bool admits(const QUrl &request, const QUrl &firstParty, bool document);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // A new guard for the profile's requests, owned by the profile.
    static LocalFileGuard *install(QWebEngineProfile *profile);

private:
    QStringList m_folders;
    QStringList m_parents;
    QUrl m_lastDocument;
};
