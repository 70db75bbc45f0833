#include "qt/help_qt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "resources/window_texts.h"

namespace {
constexpr const char* kContents = "index.html";
constexpr const char* kIndex = "keywords.html";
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
    auto* contents = new QPushButton(QString::fromUtf8(kHelpContentsButton), this);
    contents->setObjectName(QStringLiteral("contents"));
    auto* index = new QPushButton(QString::fromUtf8(kHelpIndexButton), this);
    index->setObjectName(QStringLiteral("index"));
    back_ = new QPushButton(QString::fromUtf8(kHelpBackButton), this);
    back_->setObjectName(QStringLiteral("back"));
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
    resize(760, 620);
}

void HelpWindow::ShowContents() {
    browser_->setSource(HelpPage(QLatin1String(kContents)));
    show();
    raise();
    activateWindow();
}

void HelpWindow::ShowIndex() { browser_->setSource(HelpPage(QLatin1String(kIndex))); }
