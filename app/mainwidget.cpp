#include "mainwidget.h"

#include "appsettings.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QTranslator>

mainWidget::mainWidget(QWidget *parent)
    : QWidget(parent)
{
    languageNumber = AppSettings::language();
    translator = new QTranslator(this);
    const QString file = AppSettings::translationFile(languageNumber);
    if (!file.isEmpty())
        (void)translator->load(file);  // a missing file leaves the built-in English
    QCoreApplication::installTranslator(translator);

    setFixedSize(850, 600);
    setWindowFlags(Qt::FramelessWindowHint);
}

mainWidget::~mainWidget() = default;

void mainWidget::langChangeToEn()
{
    AppSettings::setLanguage(AppSettings::English);
    QMessageBox::information(nullptr, tr("Info"),
                             tr("<font color = 'black'>Please restart the application!</font>"),
                             QMessageBox::Ok);
}

void mainWidget::langChangeToZh()
{
    AppSettings::setLanguage(AppSettings::Chinese);
    // Always in Chinese, whatever the running language.
    QMessageBox::information(nullptr, tr("Info"),
                             QStringLiteral("<font color = 'red'>请重启应用程序!</font>"),
                             QMessageBox::Ok);
}
