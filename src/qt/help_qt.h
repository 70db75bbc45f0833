#pragma once
// The program's help: Russian HTML pages shown in a help window of its own.
#include <QString>
#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QPushButton;

// Where the help pages are: <program dir>/../share/skravel/help when the program is
// installed and the pages are there, otherwise the copy built into the program
// (":/help").
QString HelpDirectory();
// A page of the help directory as a URL for the help browser.
QUrl HelpPage(const QString& fileName);

class HelpWindow final : public QWidget {
public:
    explicit HelpWindow(QWidget* owner);
    // Shows the contents page and brings the window to the front, with the keyboard
    // in the page. The first time it opens below the owner's menu bar, at the right
    // of the screen, so that it does not cover the menu; then where it was left.
    void ShowContents();
    void ShowIndex();
    QTextBrowser* Browser() const { return browser_; }

private:
    void PlaceBesideMenu();

    QTextBrowser* browser_;
    QPushButton* back_;
    bool placed_ = false;
};
