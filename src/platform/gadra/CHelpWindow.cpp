/*
 * Registers a help file with a help engine whose collection lives in a temporary folder, and shows
 * its pages in a text browser. Open has to succeed before a topic can be found, because
 * GetTopicPage builds the page address from the namespace that Open stores. Topics, the contents,
 * the index and the home button go through ShowPage; the browser's sourceChanged signal then
 * updates the title and the selected contents entry. Contents and index are built in the
 * background after Open, and a flag for each tells when it is there.
 */
#include "CHelpWindow.h"

#include "CWinApp.h"
#include "KMessage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

namespace Gadra {

namespace {

// The pages come out of the help file, not off the disk.
class CHelpBrowser : public QTextBrowser {
public:
    CHelpBrowser(QHelpEngine* engine, QWidget* parent) : QTextBrowser(parent), engine(engine) {}

    QVariant loadResource(int type, const QUrl& url) override
    {
        // Serves the page itself and whatever it refers to under the same scheme, such as images
        // and style sheets.
        if (url.scheme() == QLatin1String("qthelp"))
            return engine->fileData(url);
        return QTextBrowser::loadResource(type, url);
    }

    void doSetSource(const QUrl& url, QTextDocument::ResourceType type) override
    {
        // A link out of the help goes to the user's browser.
        if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https") ||
            url.scheme() == QLatin1String("mailto")) {
            // The base class is not called for these links, so the current page and the back and
            // forward history stay as they are.
            QDesktopServices::openUrl(url);
            return;
        }
        QTextBrowser::doSetSource(url, type);
    }

private:
    QHelpEngine* engine;
};

// First part of the path of each topic page. It has to equal the virtual folder the help file was
// built with, or GetTopicPage finds nothing.
const char* const VirtualFolder = "docuvane";

// A plain widget is a "filler" to assistive tools; this one is a window of
// its own and is announced as one.
QAccessibleInterface* HelpWindowFactory(const QString&, QObject* object)
{
    auto* window = dynamic_cast<CHelpWindow*>(object);
    // Null for other objects lets Qt go on to its other factories.
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    // The static initializer installs the factory once per process, however many help windows are
    // made; the comma expression only gives the flag a value.
    static const bool accessible = (QAccessible::installFactory(&HelpWindowFactory), true);
    Q_UNUSED(accessible);
    // Closing hides the window and keeps it alive, with its page and history.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(KObj::CMessage("MSG_GADRA_HELP_TITLE", GadraGetAppTitle()));
    engine = new QHelpEngine(collectionFolder.filePath(QStringLiteral("help.qhc")), this);
    // Open registers the help file in this collection, so the engine must be allowed to write to
    // it.
    engine->setReadOnly(false);

    browser = new CHelpBrowser(engine, this);
    sideBar = new QTabWidget(this);
    auto* indexPage = new QWidget(sideBar);
    auto* indexLayout = new QVBoxLayout(indexPage);
    indexLayout->setContentsMargins(0, 0, 0, 0);
    indexFilter = new QLineEdit(indexPage);
    indexFilter->setPlaceholderText(KObj::CMessage("MSG_GADRA_HELP_LOOK_FOR"));
    indexFilter->setClearButtonEnabled(true);
    indexLayout->addWidget(indexFilter);
    indexLayout->addWidget(engine->indexWidget());
    sideBar->addTab(engine->contentWidget(), KObj::CMessage("MSG_GADRA_HELP_CONTENTS"));
    sideBar->addTab(indexPage, KObj::CMessage("MSG_GADRA_HELP_INDEX"));

    auto* toolBar = new QToolBar(this);
    backAction = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), KObj::CMessage("MSG_GADRA_HELP_BACK"));
    forwardAction =
        toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), KObj::CMessage("MSG_GADRA_HELP_FORWARD"));
    homeAction =
        toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), KObj::CMessage("MSG_GADRA_HELP_HOME"));
    backAction->setShortcut(QKeySequence::Back);
    forwardAction->setShortcut(QKeySequence::Forward);
    // There is no history yet; the browser's backwardAvailable and forwardAvailable signals switch
    // these two later.
    backAction->setEnabled(false);
    forwardAction->setEnabled(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(sideBar);
    splitter->addWidget(browser);
    // Only the browser, at index 1, stretches: extra width goes to the pages while the side bar
    // keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 620});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(splitter);
    resize(900, 640);

    connect(backAction, &QAction::triggered, browser, &QTextBrowser::backward);
    connect(forwardAction, &QAction::triggered, browser, &QTextBrowser::forward);
    connect(homeAction, &QAction::triggered, this, [this] { ShowPage(GetStartPage()); });
    connect(browser, &QTextBrowser::backwardAvailable, backAction, &QAction::setEnabled);
    connect(browser, &QTextBrowser::forwardAvailable, forwardAction, &QAction::setEnabled);
    // Links inside a page, back and forward do not pass through ShowPage, so title and contents
    // selection follow the browser's own signal. A page without a title leaves the plain help
    // title.
    connect(browser, &QTextBrowser::sourceChanged, this, [this](const QUrl& page) {
        setWindowTitle(
            KObj::CMessage("MSG_GADRA_HELP_TITLE", GadraGetAppTitle()).GetText() +
            (browser->documentTitle().isEmpty() ? QString() : QStringLiteral(" - ") + browser->documentTitle()));
        SelectInContents(page);
    });
    connect(engine->contentWidget(), &QHelpContentWidget::linkActivated, this, &CHelpWindow::ShowPage);
    // One click on an entry opens its page, as in a browser's side bar.
    connect(engine->contentWidget(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (const QHelpContentItem* item = engine->contentModel()->contentItemAt(index))
            ShowPage(item->url());
    });
    // Entries are shown whole; a long one makes the side bar scroll sideways.
    engine->contentWidget()->setTextElideMode(Qt::ElideNone);
    // A stretched last section would be held to the visible width, and there would be nothing to
    // scroll.
    engine->contentWidget()->header()->setStretchLastSection(false);
    engine->contentWidget()->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(engine->indexWidget(), &QHelpIndexWidget::documentActivated, this,
            [this](const QHelpLink& link, const QString&) { ShowPage(link.url); });
    connect(engine->indexWidget(), &QHelpIndexWidget::documentsActivated, this,
            [this](const QList<QHelpLink>& links, const QString&) {
                // A keyword with several pages opens the first of them without asking.
                if (!links.isEmpty())
                    ShowPage(links.first().url);
            });
    // The lambda is needed because filterIndices has a second, defaulted parameter that a direct
    // connection cannot leave out.
    connect(indexFilter, &QLineEdit::textChanged, engine->indexWidget(),
            [this](const QString& text) { engine->indexWidget()->filterIndices(text); });
    connect(indexFilter, &QLineEdit::returnPressed, engine->indexWidget(), &QHelpIndexWidget::activateCurrentItem);
    connect(engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
        // The flag must be set first, since SelectInContents returns at once without it. The call
        // catches up for a page shown while the contents were still being built.
        contentsReady = true;
        engine->contentWidget()->expandAll();
        SelectInContents(browser->source());
    });
    connect(engine->indexModel(), &QHelpIndexModel::indexCreated, this, [this] { indexReady = true; });
}

CHelpWindow::~CHelpWindow()
{
    // The engine frees its collection before it stops the threads reading
    // the contents and the index, which look at that collection when they
    // start: a window closed right after Open must let them finish first.
    while (engine->contentModel()->isCreatingContents() || engine->indexModel()->isCreatingIndex())
        QThread::msleep(1);
}

bool CHelpWindow::Open(const CUnicodeString& helpFile, CUnicodeString& error)
{
    if (!collectionFolder.isValid()) {
        error = collectionFolder.errorString();
        return false;
    }
    const QString path = QFileInfo(helpFile).absoluteFilePath();
    const QString name = QHelpEngineCore::namespaceName(path);
    // An empty namespace means that the file could not be read as a compiled help file, so this is
    // also the format check.
    if (name.isEmpty()) {
        error = QStringLiteral("%1 is not a help file").arg(path);
        return false;
    }
    // setupData has to come first: it opens the collection that the file is then registered in.
    if (!engine->setupData() || !engine->registerDocumentation(path)) {
        error = engine->error();
        return false;
    }
    // Stored only after every check has passed, so a failed Open leaves the previous file and
    // namespace in place.
    file = helpFile;
    nameSpace = name;
    // Both flags are lowered before the rebuild starts and raised again by the models' signals. A
    // true result therefore means that the pages can be looked up, not that contents and index are
    // complete.
    contentsReady = false;
    indexReady = false;
    engine->contentModel()->createContents(engine->currentFilter());
    engine->indexModel()->createIndex(engine->currentFilter());
    return true;
}

QUrl CHelpWindow::GetTopicPage(const CUnicodeString& topic) const
{
    // Without an opened file or a topic the result is an invalid address, which ShowPage ignores.
    if (nameSpace.isEmpty() || topic.isEmpty())
        return {};
    QUrl page;
    page.setScheme(QStringLiteral("qthelp"));
    page.setHost(nameSpace);
    // With the namespace as host, topic "Folder/Page" becomes the path /docuvane/Folder/Page.html.
    page.setPath(QStringLiteral("/%1/%2.html").arg(QLatin1String(VirtualFolder), topic));
    const QUrl found = engine->findFile(page);
    // A page without data counts as missing, so callers get either a page with content or an
    // invalid address.
    return found.isValid() && !engine->fileData(found).isEmpty() ? found : QUrl();
}

QUrl CHelpWindow::GetStartPage() const
{
    return GetTopicPage(QStringLiteral("index"));
}

bool CHelpWindow::ShowTopic(const CUnicodeString& topic)
{
    const QUrl page = GetTopicPage(topic);
    // If the start page is missing too, the browser stays on its current page.
    ShowPage(page.isValid() ? page : GetStartPage());
    return page.isValid();
}

void CHelpWindow::ShowPage(const QUrl& page)
{
    // A click and an activation can both report the same contents entry; the second call then
    // changes nothing. The comparison includes the fragment, so another anchor on the same page is
    // still followed.
    if (page.isValid() && page != browser->source())
        browser->setSource(page);
}

QUrl CHelpWindow::GetCurrentPage() const
{
    return browser->source();
}

QHelpContentWidget* CHelpWindow::GetContents() const
{
    return engine->contentWidget();
}

QHelpIndexWidget* CHelpWindow::GetIndex() const
{
    return engine->indexWidget();
}

bool CHelpWindow::IsContentsReady() const
{
    // Raised by a signal handler on this window, so code that waits for it has to keep events
    // running.
    return contentsReady;
}

bool CHelpWindow::IsIndexReady() const
{
    return indexReady;
}

void CHelpWindow::SelectInContents(const QUrl& page)
{
    if (!contentsReady || !page.isValid())
        return;
    // Setting the current index emits neither clicked nor linkActivated, so this does not lead
    // back into ShowPage. A page that the contents do not list leaves the selection unchanged.
    const QModelIndex index = engine->contentWidget()->indexOf(page);
    if (index.isValid())
        engine->contentWidget()->setCurrentIndex(index);
}

} // namespace Gadra
