// An upgrade's progress and summary without a widget: from a run's reports
// to the step and bar shown while it runs and the one line that ends it,
// which says what happened, where, and what the module is left with.
#include "upgradeprogress.h"

#include <QtTest>

namespace {

// One report: its code and the field that matters for it (FileInfo: body
// size; VersionError: the bootloader's version; PortOpenError: port number),
// with the reason and the time (ms) it arrives at.
struct Report
{
    // Codes are written as raw numbers in the rows below and converted only in recordOf.
    int code;
    int field = 0;
    // Handed to take() beside the record, not stored in it.
    QString reason = QString();
    // Passed to take() as the time of the report; most rows leave it at 0.
    qint64 atMs = 0;
};
using Reports = QList<Report>;

// Copies field into the UpgradeReport member its code uses; a VersionError always expects version
// 11, which is why a summary says "this program needs 11". Codes outside the switch carry no
// field.
UpgradeReport recordOf(const Report &report)
{
    UpgradeReport record;
    record.code = report.code;
    switch (report.code) {
    case UpgradeCode::FileInfo:
        record.bodySize = report.field;
        break;
    case UpgradeCode::VersionError:
        record.expectedVersion = 11;
        record.deviceVersion = report.field;
        break;
    case UpgradeCode::PortOpenOk:
    case UpgradeCode::PortOpenError:
        record.portNumber = report.field;
        break;
    default:
        break;
    }
    return record;
}

// A run up to its first LoadData block: port, file, Connect, Check, erase.
Reports untilWriting(int bodySize)
{
    // The third report carries the body size. The expected texts imply 128 bytes a block: 256
    // gives 2 blocks, 4096 gives 32 and 64 KiB gives 512.
    return {{3, 3}, {13}, {15, bodySize}, {5}, {6}, {29}, {30}, {16}, {17}, {21}};
}

Reports blocks(int count)
{
    // Identical block reports with no field; each one counts one block sent.
    return Reports(count, Report{11});
}

// A fresh UpgradeProgress is fed the reports in order. When stopAsked is set, the stop is
// registered just before the Exit report is taken, so that report decides between Stopped and
// Failed.
UpgradeProgress played(const Reports &reports, int moduleVersion, int targetVersion, bool stopAsked = false)
{
    UpgradeProgress progress;
    progress.begin(moduleVersion, targetVersion, LoaderProtocol::Budgets(), 0);
    for (const Report &report : reports) {
        if (stopAsked && report.code == UpgradeCode::Exit)
            progress.stopAsked();
        progress.take(recordOf(report), report.reason, report.atMs);
    }
    return progress;
}

} // namespace

// Needed so QTest columns and QFETCH can hold these types.
Q_DECLARE_METATYPE(Reports)
Q_DECLARE_METATYPE(UpgradeProgress::Step)
Q_DECLARE_METATYPE(UpgradeProgress::Refusal)

class TestUpgradeProgress : public QObject
{
    Q_OBJECT

private slots:
    void run_endsWithItsSummary_data();
    void run_endsWithItsSummary();
    void refusal_endsAtOnce_data();
    void refusal_endsAtOnce();
    void running_barShowsStepAndProgress_data();
    void running_barShowsStepAndProgress();
};

void TestUpgradeProgress::run_endsWithItsSummary_data()
{
    QTest::addColumn<Reports>("reports");
    // Tenths and hundredths: 12 is shown as 1.20 and 130 as 1.30.
    QTest::addColumn<int>("moduleVersion");  // tenths, 0 unknown
    QTest::addColumn<int>("targetVersion");  // hundredths, 0 unknown
    QTest::addColumn<bool>("stopAsked");
    QTest::addColumn<UpgradeProgress::Step>("step");
    QTest::addColumn<QString>("barText");
    QTest::addColumn<QString>("summary");

    using Step = UpgradeProgress::Step;
    const QString stillRuns = QStringLiteral("The module still runs 1.20.");
    const QString nothingErased = QStringLiteral(
        "Nothing was erased: the module still holds 1.20; power it off and on if it stays in its bootloader.");
    const QString erased = QStringLiteral(
        "The module is left in its bootloader with its firmware erased or incomplete: start the upgrade again.");
    // With a 256-byte body, three block reports are two blocks plus the loader's final progress
    // report; the finishing codes and then Exit follow.
    const Reports clean = untilWriting(256) + blocks(3) + Reports{{22}, {25}, {27}, {1}};

    QTest::newRow("upgraded to the version downloaded")
        << clean << 12 << 130 << false << Step::Upgraded << "100% \u00b7 upgraded" << "Upgraded to 1.30.";
    // With a target version of 0, the summary cannot name the new version and asks for a
    // connection instead.
    QTest::newRow("upgraded from a local file: the version is read on connecting")
        << clean << 12 << 0 << false << Step::Upgraded << "100% \u00b7 upgraded"
        << "Upgraded. Connect to the module to read its new version.";
    // Damaged GoToApp replies are retries, not failures.
    QTest::newRow("check errors on the way are no failure")
        << untilWriting(256) + blocks(3) + Reports{{22}, {25}, {9}, {8}, {27}, {1}} << 12 << 130 << false
        << Step::Upgraded << "100% \u00b7 upgraded" << "Upgraded to 1.30.";
    // The port's reason goes in parentheses; nothing was touched, so the module still runs 1.20.
    QTest::newRow("port did not open")
        << Reports{{4, 3, "No such file or directory"}, {1}} << 12 << 130 << false << Step::Failed
        << "0% \u00b7 failed" << "Upgrade failed: COM3 could not be opened (No such file or directory). " + stillRuns;
    QTest::newRow("file refused by the run itself")
        << Reports{{3, 3}, {12, 0, "not a regular file"}, {1}} << 12 << 0 << false << Step::Failed
        << "0% \u00b7 failed" << "Upgrade failed: the firmware file is refused (not a regular file). " + stillRuns;
    // A module version of 0 turns "still runs 1.20" into "its earlier firmware".
    QTest::newRow("bootloader silent, module's version unknown")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {10, 0, "Connect: no reply within 5000 ms"}, {1}} << 0 << 130
        << false << Step::Failed << "0% \u00b7 failed"
        << "Upgrade failed: the module stopped answering while connecting to the bootloader. The module still runs"
           " its earlier firmware.";
    // A field of 10 becomes the bootloader's version, set against the 11 that recordOf fixes.
    QTest::newRow("bootloader of another version")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {7, 10}, {1}} << 12 << 130 << false << Step::Failed << "0% \u00b7 failed"
        << "Upgrade failed: the bootloader is version 10, this program needs 11 while connecting to the bootloader. "
               + nothingErased;
    QTest::newRow("unexpected status at Connect")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {2}, {1}} << 12 << 130 << false << Step::Failed << "0% \u00b7 failed"
        << "Upgrade failed: the module gave an answer this step does not expect while connecting to the bootloader. "
               + nothingErased;
    // A failure at Check still ends with nothingErased. Only once the erase has been asked does
    // the tail switch to erased.
    QTest::newRow("device error at Check")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {6}, {29}, {31}, {1}} << 12 << 130 << false << Step::Failed
        << "0% \u00b7 failed"
        << "Upgrade failed: the module reported a device error while checking the firmware with the module. "
               + nothingErased;
    QTest::newRow("erase refused")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {6}, {29}, {30}, {16}, {18}, {1}} << 12 << 130 << false
        << Step::Failed << "0% \u00b7 failed"
        << "Upgrade failed: the module could not erase its flash. " + erased;
    // After 12 blocks of 32, the run was writing block 13: 12 × 100 / 32 = 37.5, shown as 37%.
    QTest::newRow("flash refused at block 13 of 32")
        << untilWriting(4096) + blocks(12) + Reports{{24}, {1}} << 12 << 130 << false << Step::Failed
        << "37% \u00b7 failed"
        << "Upgrade failed: the module could not write its flash while writing block 13 of 32. " + erased;
    // After 5 blocks of 32: 500 / 32 = 15.6, shown as 15%.
    QTest::newRow("port gone while writing")
        << untilWriting(4096) + blocks(5) + Reports{{33, 0, "the device went away"}, {1}} << 12 << 130 << false
        << Step::Failed << "15% \u00b7 failed"
        << "Upgrade failed: the port failed (the device went away) while writing block 6 of 32. " + erased;
    // All blocks went out before the head was refused, so the bar stays at 100%.
    QTest::newRow("head refused")
        << untilWriting(256) + blocks(3) + Reports{{22}, {26}, {1}} << 12 << 130 << false << Step::Failed
        << "100% \u00b7 failed"
        << "Upgrade failed: the module could not write the application head while starting the new firmware. "
               + erased;
    // The flash is fully written here, so the tail asks for a power cycle rather than a new
    // upgrade.
    QTest::newRow("GoToApp refused")
        << untilWriting(256) + blocks(3) + Reports{{22}, {25}, {28}, {1}} << 12 << 130 << false << Step::Failed
        << "100% \u00b7 failed"
        << "Upgrade failed: the module reported an error while starting the new firmware. The new firmware is"
           " written, but the module did not confirm that it started it: power the module off and on.";
    // The stop is registered before Exit and no failure came first, so the step is Stopped and the
    // bar says "stopped".
    QTest::newRow("stopped while connecting")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {1}} << 12 << 130 << true << Step::Stopped << "0% \u00b7 stopped"
        << "Upgrade stopped while connecting to the bootloader. " + stillRuns;
    // After 16 of 32 blocks the bar shows 50% and names block 17.
    QTest::newRow("stopped while writing")
        << untilWriting(4096) + blocks(16) + Reports{{1}} << 12 << 130 << true << Step::Stopped
        << "50% \u00b7 stopped" << "Upgrade stopped while writing block 17 of 32. " + erased;
    // A stop asked for after the module failed changes nothing: the failure ended the run.
    QTest::newRow("failed before the stop was seen")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {6}, {29}, {30}, {16}, {18}, {1}} << 12 << 130 << true
        << Step::Failed << "0% \u00b7 failed"
        << "Upgrade failed: the module could not erase its flash. " + erased;
    // An Exit with no failure and no stop still counts as Failed, with its own reason.
    QTest::newRow("an end without a reason")
        << Reports{{3, 3}, {13}, {15, 256}, {5}, {1}} << 12 << 130 << false << Step::Failed << "0% \u00b7 failed"
        << "Upgrade failed: the run ended before it was done while connecting to the bootloader. " + stillRuns;
}

void TestUpgradeProgress::run_endsWithItsSummary()
{
    QFETCH(Reports, reports);
    QFETCH(int, moduleVersion);
    QFETCH(int, targetVersion);
    QFETCH(bool, stopAsked);
    QFETCH(UpgradeProgress::Step, step);
    QFETCH(QString, barText);
    QFETCH(QString, summary);

    // Without the final Exit, the run is not over and has no summary yet; only the full list ends
    // it.
    const UpgradeProgress before = played(reports.mid(0, reports.size() - 1), moduleVersion, targetVersion, stopAsked);
    QVERIFY(!before.isOver());
    QCOMPARE(before.summary(), QString());

    const UpgradeProgress progress = played(reports, moduleVersion, targetVersion, stopAsked);
    QVERIFY(progress.isOver());
    QVERIFY(!progress.isWaiting());
    QCOMPARE(progress.step(), step);
    QCOMPARE(progress.upgraded(), step == UpgradeProgress::Step::Upgraded);
    // Once the run is over, the time passed to bar() does not change the text.
    QCOMPARE(progress.bar(100000).text, barText);
    QCOMPARE(progress.summary(), summary);
}

void TestUpgradeProgress::refusal_endsAtOnce_data()
{
    QTest::addColumn<UpgradeProgress::Refusal>("why");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("summary");

    using Refusal = UpgradeProgress::Refusal;
    QTest::newRow("no file") << Refusal::NoFile << QString()
                             << "Upgrade failed: no firmware file is chosen, or it does not exist. The module still"
                                " runs 1.20.";
    QTest::newRow("not firmware")
        << Refusal::NotFirmware << "1,234 bytes: a firmware file is a 4-byte head and a body of whole 16-byte units"
        << "Upgrade failed: the firmware file is refused (1,234 bytes: a firmware file is a 4-byte head and a body of"
           " whole 16-byte units). The module still runs 1.20.";
    QTest::newRow("no COM port") << Refusal::PortName << QString()
                                 << "Upgrade failed: no COM port is chosen. The module still runs 1.20.";
}

void TestUpgradeProgress::refusal_endsAtOnce()
{
    QFETCH(UpgradeProgress::Refusal, why);
    QFETCH(QString, reason);
    QFETCH(QString, summary);

    // Whatever an earlier run left.
    UpgradeProgress progress = played(untilWriting(256) + blocks(3) + Reports{{22}, {25}, {27}, {1}}, 12, 130);
    // refuse() ends the progress at once and replaces the earlier upgraded outcome; 12 is the
    // module version, which gives "still runs 1.20".
    progress.refuse(12, why, reason);
    QVERIFY(progress.isOver());
    QCOMPARE(progress.step(), UpgradeProgress::Step::Failed);
    // A refusal shows 0% whatever the earlier run reached.
    QCOMPARE(progress.bar(0).text, QStringLiteral("0% \u00b7 failed"));
    QCOMPARE(progress.summary(), summary);
}

void TestUpgradeProgress::running_barShowsStepAndProgress_data()
{
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<qint64>("nowMs");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("text");

    // The port report arrives at 1000 ms; the 64 KiB body makes 512 blocks.
    const Reports opened{{3, 3, QString(), 1000}, {13}, {15, 64 * 1024}, {5}};
    QTest::newRow("connecting: the time it has taken")
        << opened << qint64(6400) << true << 0 << 100 << "Connecting to the bootloader\u2026 5 s";
    QTest::newRow("checking") << opened + Reports{{6}, {29}} << qint64(6400) << false << 0 << 100
                              << "Checking the firmware with the module\u2026";
    // 64 KiB: 10 s and 100 ms a KiB may pass before the erase is given up.
    QTest::newRow("erasing: time taken against the time allowed")
        << opened + Reports{{6}, {29}, {30}, {16, 0, QString(), 2000}} << qint64(5500) << true << 3500 << 16400
        << "Erasing: 3 s of at most 17 s";
    // Here and in the row above, the erase report arrives at 2000 ms and the allowance is 10000 +
    // 64 × 100 = 16400 ms, shown rounded up as 17 s. At 5500 the value is 3500, shown as 3 s; at
    // 30000 the 28000 ms taken is clamped to 16400.
    QTest::newRow("erasing past the time allowed: the bar stays full")
        << opened + Reports{{6}, {29}, {30}, {16, 0, QString(), 2000}} << qint64(30000) << true << 16400 << 16400
        << "Erasing: 28 s of at most 17 s";
    // 200 blocks of 512 give 39% (20000 / 512 = 39.06). In the next row the third report adds no
    // block, so 2 of 2 stays the last block named.
    QTest::newRow("writing: the block being sent")
        << opened + Reports{{6}, {29}, {30}, {16}, {17}, {21}} + blocks(200) << qint64(0) << false << 39 << 100
        << "39% \u00b7 writing block 201 of 512";
    // The loader's final progress report after the last block adds no block.
    QTest::newRow("all blocks written")
        << untilWriting(256) + blocks(3) << qint64(0) << false << 100 << 100 << "100% \u00b7 writing block 2 of 2";
    QTest::newRow("starting the new firmware")
        << untilWriting(256) + blocks(3) + Reports{{22}} << qint64(0) << false << 100 << 100
        << "100% \u00b7 starting the new firmware";
}

void TestUpgradeProgress::running_barShowsStepAndProgress()
{
    QFETCH(Reports, reports);
    QFETCH(qint64, nowMs);
    QFETCH(bool, waiting);
    QFETCH(int, value);
    QFETCH(int, maximum);
    QFETCH(QString, text);

    // Every row stops before Exit, so the progress is never over.
    const UpgradeProgress progress = played(reports, 12, 130);
    QVERIFY(!progress.isOver());
    QCOMPARE(progress.isWaiting(), waiting);
    const UpgradeProgress::Bar bar = progress.bar(nowMs);
    QCOMPARE(bar.value, value);
    QCOMPARE(bar.maximum, maximum);
    QCOMPARE(bar.text, text);
}

QTEST_GUILESS_MAIN(TestUpgradeProgress)
#include "tst_upgradeprogress.moc"
