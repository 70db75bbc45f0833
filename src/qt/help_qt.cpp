#include "qt/help_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "resources/window_texts.h"

namespace {
constexpr const char* kContents = "index.html";
constexpr const char* kIndex = "keywords.html";
// The window's size where the screen has room for it.
constexpr int kWidth = 760, kHeight = 620;

QPushButton* Button(const char* text, const char* name, QWidget* parent) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}
}  // namespace

QString HelpDirectory() {
    const QString installed =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/skravel/help"));
    if (QFileInfo::exists(installed + QLatin1Char('/') + QLatin1String(kContents))) return installed;
    return QStringLiteral(":/help");
}

QUrl HelpPage(const QString& fileName) {
    const QString dir = HelpDirectory();
    if (dir.startsWith(QLatin1Char(':'))) return QUrl(QStringLiteral("qrc") + dir + QLatin1Char('/') + fileName);
    return QUrl::fromLocalFile(dir + QLatin1Char('/') + fileName);
}

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QString::fromUtf8(kHelpWindowTitle));
    auto* contents = Button(kHelpContentsButton, "contents", this);
    auto* index = Button(kHelpIndexButton, "index", this);
    back_ = Button(kHelpBackButton, "back", this);
    back_->setEnabled(false);
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(index);
    buttons->addWidget(back_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    connect(contents, &QPushButton::clicked, this, [this] { browser_->setSource(HelpPage(QLatin1String(kContents))); });
    connect(index, &QPushButton::clicked, this, [this] { ShowIndex(); });
    connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
    // Esc closes the help as it closes a dialog.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    // The keyboard starts in the page: Tab goes from link to link, Enter follows one;
    // past the last link Tab goes on to the buttons.
    browser_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    QWidget::setTabOrder(browser_, contents);
    QWidget::setTabOrder(contents, index);
    QWidget::setTabOrder(index, back_);
    resize(kWidth, kHeight);
}

void HelpWindow::PlaceBesideMenu() {
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen* screen = main ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Below the owner's menu bar, at the right of the screen: the menu stays in sight
    // and reachable while the help is open.
    int top = area.top();
    if (auto* mw = qobject_cast<QMainWindow*>(main); mw && mw->menuBar() && mw->menuBar()->isVisible()) {
        top = qMax(top, mw->menuBar()->mapToGlobal(QPoint(0, mw->menuBar()->height())).y() + 1);
    }
    // The frame the window system adds is known only once the window is shown.
    const QSize frame = frameGeometry().size() - geometry().size();
    const int width = qMin(kWidth, area.width() - frame.width());
    const int height = qMin(kHeight, area.bottom() + 1 - top - frame.height());
    resize(width, qMax(height, 200));
    move(area.right() + 1 - width - frame.width(), top);
}

void HelpWindow::ShowContents() {
    browser_->setSource(HelpPage(QLatin1String(kContents)));
    if (!placed_) PlaceBesideMenu();
    show();
    // Once shown, the window system's frame is known (where it adds one at once).
    if (!placed_) PlaceBesideMenu();
    placed_ = true;
    raise();
    activateWindow();
    browser_->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::ShowIndex() { browser_->setSource(HelpPage(QLatin1String(kIndex))); }
