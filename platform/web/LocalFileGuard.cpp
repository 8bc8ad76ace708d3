#include "platform/web/LocalFileGuard.h"

#include "platform/system/LogText.h"

#include <QFileInfo>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QtDebug>

namespace {

// The path with every link resolved; empty when it does not exist.
QString resolved(const QString &path)
{
    return path.isEmpty() ? QString() : QFileInfo(path).canonicalFilePath();
}

bool isUnder(const QString &path, const QString &folder)
{
    return !path.isEmpty() && !folder.isEmpty() &&
           (path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + '/'));
}

QString shown(const QUrl &url)
{
    return LogText::of(url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment));
}

} // namespace

LocalFileGuard::LocalFileGuard(QObject *parent) : QWebEngineUrlRequestInterceptor(parent) {}

void LocalFileGuard::addFolder(const QString &folder)
{
    if (!folder.isEmpty() && !m_folders.contains(folder))
        m_folders.append(folder);
}

void LocalFileGuard::addFolderOfFolders(const QString &parent)
{
    if (!parent.isEmpty() && !m_parents.contains(parent))
        m_parents.append(parent);
}

QString LocalFileGuard::pageFolder(const QUrl &page) const
{
    if (!page.isLocalFile())
        return QString();
    const QString path = resolved(page.toLocalFile());
    if (path.isEmpty())
        return QString();
    // The deepest folder that holds the page decides.
    QString found;
    for (const QString &folder : m_folders) {
        const QString root = resolved(folder);
        if (isUnder(path, root) && root.size() > found.size())
            found = root;
    }
    for (const QString &parent : m_parents) {
        const QString root = resolved(parent);
        if (!isUnder(path, root) || path == root)
            continue;
        const QString child = root + '/' + path.mid(root.size() + 1).section(QLatin1Char('/'), 0, 0);
        // A file lying directly in the folder of folders belongs to no document.
        if (child != path && QFileInfo(child).isDir() && child.size() > found.size())
            found = child;
    }
    return found;
}

bool LocalFileGuard::allows(const QUrl &request, const QUrl &page, bool document) const
{
    if (request.scheme().compare(QLatin1String("file"), Qt::CaseInsensitive) != 0)
        return true;
    // A file URL with a host names another machine's share: never a page's own folder.
    if (!request.host().isEmpty())
        return false;
    // The view's own document is its page: the one shown before (a blank page just loaded while
    // this load began, a remote page) has no say in it.
    return isUnder(resolved(request.toLocalFile()), pageFolder(document ? request : page));
}

bool LocalFileGuard::admits(const QUrl &request, const QUrl &firstParty, bool document)
{
    // No request comes from a blank page itself: one that names it comes from the document that
    // is replacing it.
    const bool blank = firstParty.scheme() == QLatin1String("about");
    const QUrl page = blank && !document ? m_lastDocument : firstParty;
    const bool allowed = allows(request, page, document);
    if (document && allowed)
        m_lastDocument = request;
    if (!allowed)
        qWarning().noquote() << "LocalFileGuard: refused" << shown(request) << "to the page" << shown(page);
    return allowed;
}

void LocalFileGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // A page's own document is its first party; a frame's requests carry the top page's.
    if (!admits(info.requestUrl(), info.firstPartyUrl(),
                info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame))
        info.block(true);
}

LocalFileGuard *LocalFileGuard::install(QWebEngineProfile *profile)
{
    auto *guard = new LocalFileGuard(profile);
    profile->setUrlRequestInterceptor(guard);
    return guard;
}
