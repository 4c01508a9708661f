#pragma once
// The program's help window: a compiled Qt help file (.qch) with its
// contents and index beside a text browser, back and forward, opened at a
// topic. A topic "Folder/Page" is the page Folder/Page.html of the file.

#include "GadraDefs.h"

#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

class QAction;
class QHelpContentWidget;
class QHelpEngine;
class QHelpIndexWidget;
class QLineEdit;
class QTabWidget;
class QTextBrowser;

namespace Gadra {

class CHelpWindow : public QWidget {
public:
    explicit CHelpWindow(QWidget* parent = nullptr);
    ~CHelpWindow() override;

    // Loads the help file; false with the reason when it cannot be read.
    bool Open(const CUnicodeString& file, CUnicodeString& error);
    const CUnicodeString& GetFile() const { return file; }

    // Shows the topic's page, or the start page when the file has no such
    // topic (then false).
    bool ShowTopic(const CUnicodeString& topic);
    void ShowPage(const QUrl& page);
    QUrl GetTopicPage(const CUnicodeString& topic) const;
    QUrl GetStartPage() const;
    QUrl GetCurrentPage() const;

    QTextBrowser* GetBrowser() const { return browser; }
    QHelpContentWidget* GetContents() const;
    QHelpIndexWidget* GetIndex() const;
    QTabWidget* GetSideBar() const { return sideBar; }
    QAction* GetBackAction() const { return backAction; }
    QAction* GetForwardAction() const { return forwardAction; }
    QLineEdit* GetIndexFilter() const { return indexFilter; }
    // Whether the contents and the index have been read from the file (the
    // engine reads them in the background).
    bool IsContentsReady() const;
    bool IsIndexReady() const;

private:
    void SelectInContents(const QUrl& page);

    QTemporaryDir collectionFolder; // the engine's collection: private to this window
    QHelpEngine* engine = nullptr;
    CUnicodeString file;
    CUnicodeString nameSpace;
    QTextBrowser* browser = nullptr;
    QTabWidget* sideBar = nullptr;
    QLineEdit* indexFilter = nullptr;
    QAction* backAction = nullptr;
    QAction* forwardAction = nullptr;
    QAction* homeAction = nullptr;
    bool contentsReady = false;
    bool indexReady = false;
};

} // namespace Gadra
