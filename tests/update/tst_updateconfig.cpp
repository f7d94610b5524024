// The update server's description, the installed package list and the
// version rule, without widgets or network.
#include "updateconfig.h"
#include "updateserver.h"

#include <QtTest>

class TestUpdateConfig : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void isNewer_data();
    void isNewer();
    void packagesVersion_data();
    void packagesVersion();
    void serverAddress_followsEnvironment();
};

void TestUpdateConfig::parse_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("forThisProduct");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("fileName");  // "-" when absent
    QTest::addColumn<QString>("notes");

    QTest::newRow("full description, first files entry only")
        << QByteArray("<c name='qor-osd' version='121'><files><f name='a.osdf' size='9' path='/p'/>"
                      "<f name='b.osdf'/></files><update><i content='A'/><x/><i content='B'/></update></c>")
        << true << 121 << "a.osdf" << "A\r\nB\r\n";
    QTest::newRow("version not a number reads 0")
        << QByteArray("<c name='qor-osd' version='abc'/>") << true << 0 << "-" << "";
    QTest::newRow("version missing reads 0") << QByteArray("<c name='qor-osd'/>") << true << 0 << "-" << "";
    QTest::newRow("entry without name keeps none")
        << QByteArray("<c name='qor-osd' version='5'><files><f size='3'/></files></c>") << true << 5 << "-" << "";
    QTest::newRow("other product") << QByteArray("<c name='QOR-OSD' version='500'/>") << false << 0 << "-" << "";
    QTest::newRow("no name attribute") << QByteArray("<c version='500'/>") << false << 0 << "-" << "";
    QTest::newRow("broken xml") << QByteArray("<c name='qor-osd' version='500'>") << false << 0 << "-" << "";
    QTest::newRow("empty") << QByteArray() << false << 0 << "-" << "";
    QTest::newRow("html error page") << QByteArray("<html><body>404</body></html>") << false << 0 << "-" << "";
}

void TestUpdateConfig::parse()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, forThisProduct);
    QFETCH(int, version);
    QFETCH(QString, fileName);
    QFETCH(QString, notes);

    const UpdateConfig config = UpdateConfigReader::parse(xml);
    QCOMPARE(config.forThisProduct, forThisProduct);
    QCOMPARE(config.version, version);
    QCOMPARE(config.fileName.value_or(QStringLiteral("-")), fileName);
    QCOMPARE(config.notes, notes);
}

void TestUpdateConfig::isNewer_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("module");
    QTest::addColumn<bool>("newer");

    QTest::newRow("1.20 against 1.2: equal") << 120 << 12 << false;
    QTest::newRow("1.21 against 1.2") << 121 << 12 << true;
    QTest::newRow("1.19 against 1.2") << 119 << 12 << false;
    QTest::newRow("unreadable version 0") << 0 << 0 << false;
    QTest::newRow("largest module version") << 655351 << 65535 << true;
}

void TestUpdateConfig::isNewer()
{
    QFETCH(int, server);
    QFETCH(int, module);
    QFETCH(bool, newer);
    QCOMPARE(UpdateConfigReader::isNewer(server, quint16(module)), newer);
}

void TestUpdateConfig::packagesVersion_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("version");  // "-" when none

    QTest::newRow("last version wins")
        << QByteArray("<Packages><Package><Version>1.0</Version></Package><Other/>"
                      "<Package><Name>x</Name><Version>2.1</Version></Package></Packages>")
        << "2.1";
    QTest::newRow("singular root is ignored")
        << QByteArray("<Package><Package><Version>1.0</Version></Package></Package>") << "-";
    QTest::newRow("broken") << QByteArray("<Packages><Package><Version>1.0</Version>") << "-";
    QTest::newRow("no version") << QByteArray("<Packages><Package/></Packages>") << "-";
}

void TestUpdateConfig::packagesVersion()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, version);
    QCOMPARE(UpdateConfigReader::packagesVersion(xml).value_or(QStringLiteral("-")), version);
}

void TestUpdateConfig::serverAddress_followsEnvironment()
{
    qputenv("QOR_UPDATE_URL", "http://127.0.0.1:8765");
    QCOMPARE(UpdateServer::configUrl().toString(),
             QStringLiteral("http://127.0.0.1:8765/VORLANE/QOR_OSD/FirmwareUpdate/QOR_OSD_updateConfig.xml"));
    QCOMPARE(UpdateServer::firmwareUrl(QStringLiteral("sub/fw 1.osdf")).path(),
             QStringLiteral("/VORLANE/QOR_OSD/FirmwareUpdate/sub/fw 1.osdf"));
    qunsetenv("QOR_UPDATE_URL");
    QVERIFY(UpdateServer::baseUrl().isValid());
    QVERIFY(UpdateServer::baseUrl().scheme() == QLatin1String("http"));
}

QTEST_GUILESS_MAIN(TestUpdateConfig)
#include "tst_updateconfig.moc"
