#include "contentwidget.h"

#include "appsettings.h"
#include "basicsettingpage.h"
#include "updatesettingpage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QStackedWidget>
#include <QVBoxLayout>

contentWidget::contentWidget(QWidget *parent, VUZIVEVovadu *link, quint8 language)
    : QWidget(parent)
    , link(link)
    , language(language)
{
    QPalette pal = palette();
    pal.setBrush(QPalette::All, backgroundRole(), QBrush(QPixmap(QStringLiteral("://images/bg.png"))));
    setPalette(pal);
    setAutoFillBackground(true);

    QFile styleFile(QStringLiteral("://varora.qss"));
    if (!styleFile.open(QIODevice::ReadOnly)) {
        qDebug() << "open app.qss no!";
    } else {
        QByteArray sheet = styleFile.readAll();
        const int nul = sheet.indexOf('\0');
        if (nul >= 0)
            sheet.truncate(nul);
        setStyleSheet(QString::fromLatin1(sheet));
    }

    // The pages are made inside the stack: moved there afterwards, each of
    // their widgets would take the style sheet a second time.
    stack = new QStackedWidget(this);
    stack->setObjectName(QStringLiteral("pageStack"));
    basic = new BasicSettingPage(stack, link, language, BasicSettingPage::Start::PictureFirst);
    stack->addWidget(basic);
    stack->setCurrentIndex(0);

    auto *row = new QHBoxLayout;
    row->addWidget(stack, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);

    connect(basic, &BasicSettingPage::noticeStatusChanged, this, &contentWidget::noticeStatusChanged);
    // The font choice lives in sys.ini: restored here, stored whenever the pilot chooses.
    basic->restoreFontChoice(AppSettings::font());
    connect(basic, &BasicSettingPage::fontChoiceChanged, this, &contentWidget::storeFontChoice);
}

void contentWidget::completeStart()
{
    basic->completeStart();
    updatePage();
}

updatesettingpage *contentWidget::updatePage()
{
    if (update)
        return update;
    // Not before the first picture: the page, its help page and its loader cost it time and memory.
    update = new updatesettingpage(stack, link, language);
    stack->insertWidget(1, update);
    connect(update, &updatesettingpage::displayCloseCOMPort, this, &contentWidget::displayCloseCOMPort);
    // The upgrade closed the port without a word from the link: the basic page looks for itself.
    connect(update, &updatesettingpage::displayCloseCOMPort, basic, &BasicSettingPage::followConnection);
    connect(update, &updatesettingpage::diagnosticsRequested, this, &contentWidget::diagnosticsRequested);
    connect(update, &updatesettingpage::reconnectRequested, this, &contentWidget::reconnectRequested);
    return update;
}

void contentWidget::storeFontChoice(const QString &source)
{
    // Nothing is lost when the file already holds this font.
    if (AppSettings::setFont(source) || source == AppSettings::font())
        return;
    // Not exec(): the choice may come in the middle of an upload.
    const QString file = AppSettings::filePath();
    const QString name = QFileInfo(source).fileName();
    const QString text =
        file.isEmpty()
            ? tr("The font %1 will not be remembered: there is no folder for the settings (HOME is not set).").arg(name)
            : tr("The font %1 will not be remembered: the settings file %2 cannot be written.")
                  .arg(name, QDir::toNativeSeparators(file));
    auto *box = new QMessageBox(QMessageBox::Warning, tr("Notice"), text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);  // a file's name and a folder's, never markup
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void contentWidget::changePage(QListWidgetItem *current, QListWidgetItem *previous)
{
    QListWidgetItem *item = current ? current : previous;
    if (!item || !item->listWidget())  // an item taken out of its list has no row
        return;
    const int row = item->listWidget()->row(item);
    if (row >= stack->count())
        updatePage();
    stack->setCurrentIndex(row);
    updateAllPages();
}

void contentWidget::updateAllPages()
{
    basic->refreshFromDevice();
    // Refreshed while hidden too: its online check has its answer ready when it is shown.
    updatePage()->refreshInformation();
}
