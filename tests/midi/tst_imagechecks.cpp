// The checks that recognise the images the editor installs: loader and
// application (reset word, signatures, MD5 trailer), DSP firmware (version
// banner within bytes 42..93) and the "Bank" images.

#include <QtTest>

#include "debuglog.h"
#include "imagechecks.h"
#include "modulerig.h"
#include "qmidiutils.h"
#include "testimages.h"

using TestImages::Controller;

namespace {

// These strings are compared with whole log lines, so they must match the text logged by the
// checks character for character. Each one belongs to one step, and the steps run in this order:
// reset word, start signature, end signature, digest.
const char *const ResetLine = "errore vettore reset";
const char *const StartLine = "errore firma iniziale";
const char *const EndLine = "errore firma finale";
const char *const Md5Line = "errore md5";

// A 512-byte application image written out byte by byte: zeros except the
// reset word, the two signatures and the digest, which was computed outside
// this project (md5sum of the same bytes with the last 16 zeroed).
QByteArray handMadeImage(const char *start, const char *end, const char *digestHex)
{
    // The zeros matter beyond padding: the digests passed in were computed over exactly this
    // layout, so any other filler, size or offset makes both stored constants invalid.
    QByteArray image(512, '\0');
    // Stored as the bytes E0 FF 01 20, which read as a little-endian word give 0x2001FFE0. The
    // casts to char are there because 0xE0 and 0xFF do not fit a signed char.
    image[0] = char(0xE0);
    image[1] = char(0xFF);
    image[2] = char(0x01);
    image[3] = char(0x20);
    // The start signature sits at a fixed offset from the beginning, whatever the image size.
    image.replace(392, 4, start);
    // The end signature is found from the end: 512 - 32 = 480. In a larger image it moves with the
    // size.
    image.replace(480, 4, end);
    // Here 32 hex digits become 16 bytes, which replace bytes 496..511 and keep the size at 512. A
    // digest of another length would change the size and with it the places counted from the end.
    image.replace(496, 16, QByteArray::fromHex(digestHex));
    return image;
}

// The two digests differ only because the signatures differ; all other hashed bytes are the same.
// A change to handMadeImage() means computing both again with an outside tool, not with the
// project's own code, or they stop being an independent reference.
const char *const HandAppDigest = "ae9f070e234b277a3f296497c463d246";
const char *const HandLoaderDigest = "c27d84a54b7f716b37adba2f60366c03";

QByteArray handApplication()
{
    return handMadeImage("DOMV", "VMOD", HandAppDigest);
}

QByteArray handLoader()
{
    return handMadeImage("!RDL", "LDR!", HandLoaderDigest);
}

// Takes the image by value, so the caller's copy stays valid and can be used for many rows. The
// XOR changes the byte for every mask except 0, and the position must lie inside the image.
QByteArray flipped(QByteArray image, int at, uint8_t mask = 0x01)
{
    image[at] = char(uint8_t(image[at]) ^ mask);
    return image;
}

// Overwrites as many bytes as it is given, so the size stays the same as long as the piece ends
// inside the image. The digest is not renewed: a result still carries the old trailer unless it is
// sealed again.
QByteArray replaced(QByteArray image, int at, const QByteArray &bytes)
{
    image.replace(at, bytes.size(), bytes);
    return image;
}

const QStringList &errorLines()
{
    // Built on the first call and shared afterwards. The order of the list has no influence on the
    // tests, as it is only used for membership.
    static const QStringList lines{ResetLine, StartLine, EndLine, Md5Line};
    return lines;
}

// The error lines of the checks that were logged, in order.
QStringList errorsLogged(const DebugLog &log)
{
    // Other lines, such as the stored and computed digests, are dropped. Duplicates are kept, so
    // comparing with a one-element list also proves that a check stopped after its first error.
    QStringList out;
    for (const QString &line : log.lines()) {
        if (errorLines().contains(line))
            out << line;
    }
    return out;
}

} // namespace

// Functions ending in _data fill the table for the test of the same name, which then runs once per
// row. QtTest calls init() and cleanup() around each of those runs, so no row sees objects left by
// another. The checks are called on link, while their reasons for refusal are read from a DebugLog
// that each test creates just before the call.
class TestImageChecks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handMadeImagesAreValid();
    void builderAgreesWithHandMadeImages();

    void controllerCheck_data();
    void controllerCheck();
    void everySingleByteCounts_data();
    void everySingleByteCounts();
    void digestLinesOnlyForApplication();
    void checksLeaveDataAlone();

    void samBanner_data();
    void samBanner();
    void samBannerValuesLogged();
    void samBannerPatternBuiltOnce();

    void bankMagic_data();
    void bankMagic();
    void bankChecksThroughMetaObject();

private:
    // Declared before link, so that even without cleanup() the members are destroyed in the
    // reverse order, link first. The tests never touch rig directly; it only has to exist for as
    // long as link does.
    std::unique_ptr<ModuleRig> rig;
    std::unique_ptr<QMidiUtils> link;
};

void TestImageChecks::init()
{
    // The rig comes first, so that it is already there when link is constructed.
    rig = std::make_unique<ModuleRig>();
    link = std::make_unique<QMidiUtils>();
}

void TestImageChecks::cleanup()
{
    // The reverse of init(): link goes while the rig still exists.
    link.reset();
    rig.reset();
}

void TestImageChecks::handMadeImagesAreValid()
{
    QByteArray app = handApplication();
    QByteArray loader = handLoader();
    // One log covers both calls. The comparisons below therefore also show that the loader check
    // adds no digest lines of its own, since each list must hold exactly the one entry from the
    // application.
    DebugLog log;
    QVERIFY(link->checkApplicationData(app));
    QVERIFY(link->checkLoaderData(loader));
    QVERIFY(errorsLogged(log).isEmpty());
    QCOMPARE(log.matching("md5 stored:"), QStringList{QStringLiteral("md5 stored: ") + HandAppDigest});
    QCOMPARE(log.matching("md5 computed:"), QStringList{QStringLiteral("md5 computed: ") + HandAppDigest});
}

void TestImageChecks::builderAgreesWithHandMadeImages()
{
    // The builder's trailer is the same as the one computed outside: a body
    // of zeros gives the hand-made image.
    QByteArray app = handApplication();
    // The trailer is spoiled first, so that sealDigest() has to write it anew. The x bytes must
    // not enter the hash either: the outside digest was taken with these 16 bytes at zero, and
    // only the same rule gives the same result.
    app.replace(496, 16, QByteArray(16, 'x'));
    TestImages::sealDigest(app);
    QCOMPARE(app, handApplication());

    // A size other than 512 shows which places are fixed and which move: the start signature stays
    // at 392, while the end signature goes to 4096 - 32 = 4064.
    const QByteArray built = TestImages::controllerImage(Controller::Application, 4096, 3);
    QCOMPARE(built.size(), 4096);
    QCOMPARE(built.left(4), QByteArray::fromHex("e0ff0120"));
    QCOMPARE(built.mid(392, 4), QByteArray("DOMV"));
    QCOMPARE(built.mid(4096 - 32, 4), QByteArray("VMOD"));
}

void TestImageChecks::controllerCheck_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("asApplication");
    QTest::addColumn<bool>("valid");
    // The one error line expected; empty when none.
    QTest::addColumn<QString>("line");

    // Both hand-made images have the same reset word, so a whole image of the wrong kind gets past
    // the first step and is stopped by its start signature.
    const QByteArray app = handApplication();
    const QByteArray loader = handLoader();
    const QByteArray bigApp = TestImages::controllerImage(Controller::Application, 100000, 11);
    const QByteArray bigLoader = TestImages::controllerImage(Controller::Loader, 70001, 12);

    QTest::newRow("application 512") << app << true << true << QString();
    QTest::newRow("loader 512") << loader << false << true << QString();
    QTest::newRow("application 100000") << bigApp << true << true << QString();
    QTest::newRow("loader 70001") << bigLoader << false << true << QString();
    QTest::newRow("built application 512")
        << TestImages::controllerImage(Controller::Application, 512, 5) << true << true << QString();

    // Too short: no line at all.
    QTest::newRow("application 511") << app.left(511) << true << false << QString();
    // The size is tested before anything is read, which is why these rows expect a refusal without
    // an error line.
    QTest::newRow("loader 511") << loader.left(511) << false << false << QString();
    // Dropping the first byte keeps the end signature and digest at their right distance from the
    // end, unlike left(511), which cuts into the digest.
    QTest::newRow("application 511 from the end") << app.mid(1) << true << false << QString();
    QTest::newRow("empty") << QByteArray() << true << false << QString();

    // Whole images of the other kind.
    QTest::newRow("loader as application") << loader << true << false << QString(StartLine);
    QTest::newRow("application as loader") << app << false << false << QString(StartLine);
    QTest::newRow("big loader as application") << bigLoader << true << false << QString(StartLine);

    // Signatures missing.
    QTest::newRow("application without start signature")
        << replaced(app, 392, QByteArray(4, '\0')) << true << false << QString(StartLine);
    // The old digest no longer fits this image either, but the signature steps come before the
    // digest, so only the signature is reported. The same holds for the other rows with a changed
    // signature.
    QTest::newRow("application without end signature")
        << replaced(app, 480, QByteArray(4, '\0')) << true << false << QString(EndLine);
    QTest::newRow("loader without start signature")
        << replaced(loader, 392, "    ") << false << false << QString(StartLine);
    QTest::newRow("loader without end signature")
        << replaced(loader, 480, "    ") << false << false << QString(EndLine);

    // One signature of the other kind.
    QTest::newRow("application with loader start")
        << replaced(app, 392, "!RDL") << true << false << QString(StartLine);
    QTest::newRow("application with loader end")
        << replaced(app, 480, "LDR!") << true << false << QString(EndLine);
    QTest::newRow("loader with application start")
        << replaced(loader, 392, "DOMV") << false << false << QString(StartLine);
    QTest::newRow("loader with application end")
        << replaced(loader, 480, "VMOD") << false << false << QString(EndLine);
    // Both signatures swapped, digest made good again: the signatures alone
    // decide the kind.
    QByteArray swapped = replaced(replaced(app, 392, "!RDL"), 480, "LDR!");
    // Without this the trailer would still be the application's digest, and the loader check would
    // end with the md5 line. Once sealed, the image has the same bytes as handLoader(), since the
    // two differ in nothing but signatures and digest.
    TestImages::sealDigest(swapped);
    QTest::newRow("resealed application with loader signatures, as loader") << swapped << false << true << QString();
    QTest::newRow("resealed application with loader signatures, as application")
        << swapped << true << false << QString(StartLine);
    // End signature where it would be in an image one byte longer.
    QTest::newRow("end signature one byte early")
        << replaced(app, 479, "VMOD") << true << false << QString(EndLine);

    // One flipped byte each.
    for (int i = 0; i < 4; ++i) {
        // The application rows flip the lowest bit and the loader rows the highest, so a
        // comparison that ignored either end of a byte would show up.
        QTest::addRow("reset word byte %d", i) << flipped(app, i) << true << false << QString(ResetLine);
        QTest::addRow("loader reset word byte %d", i) << flipped(loader, i, 0x80) << false << false << QString(ResetLine);
        QTest::addRow("start signature byte %d", i) << flipped(app, 392 + i) << true << false << QString(StartLine);
        QTest::addRow("end signature byte %d", i) << flipped(app, 480 + i) << true << false << QString(EndLine);
        QTest::addRow("loader start signature byte %d", i)
            << flipped(loader, 392 + i) << false << false << QString(StartLine);
        QTest::addRow("loader end signature byte %d", i)
            << flipped(loader, 480 + i) << false << false << QString(EndLine);
    }
    // Mostly the neighbours of the checked fields: 4 follows the reset word, 391 and 396 enclose
    // the start signature, 479 and 484 the end signature, and 495 is the last byte before the
    // digest. An offset wrong by one in a step would report something other than the md5 line
    // here.
    for (int at : {4, 200, 391, 396, 479, 484, 495}) {
        QTest::addRow("body byte %d", at) << flipped(app, at) << true << false << QString(Md5Line);
        QTest::addRow("loader body byte %d", at) << flipped(loader, at, 0xFF) << false << false << QString(Md5Line);
    }
    // First, middle and last byte of the stored digest, so a comparison of only part of the 16
    // bytes would be noticed.
    for (int at : {496, 503, 511}) {
        QTest::addRow("digest byte %d", at) << flipped(app, at) << true << false << QString(Md5Line);
        QTest::addRow("loader digest byte %d", at) << flipped(loader, at) << false << false << QString(Md5Line);
    }
    QTest::newRow("big image body byte") << flipped(bigApp, 50000) << true << false << QString(Md5Line);
    // The last byte of the 100000, and so the last byte of its digest.
    QTest::newRow("big image digest byte") << flipped(bigApp, 99999) << true << false << QString(Md5Line);
    QTest::newRow("digest zeroed") << replaced(app, 496, QByteArray(16, '\0')) << true << false << QString(Md5Line);
    // A byte appended moves both the end signature and the digest.
    QTest::newRow("byte appended") << app + '\0' << true << false << QString(EndLine);

    // The first failing step is the one reported.
    QTest::newRow("reset word and digest") << flipped(flipped(app, 0), 500) << true << false << QString(ResetLine);
    // Bytes 392 and 480 are both wrong, yet only the start signature may be reported.
    QTest::newRow("start and end signature")
        << flipped(flipped(app, 392), 480) << true << false << QString(StartLine);
}

void TestImageChecks::controllerCheck()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, asApplication);
    QFETCH(bool, valid);
    QFETCH(QString, line);

    // Created before the check runs, so that the lines it writes are caught.
    DebugLog log;
    const bool result = asApplication ? link->checkApplicationData(image) : link->checkLoaderData(image);
    QCOMPARE(result, valid);
    QCOMPARE(errorsLogged(log), line.isEmpty() ? QStringList() : QStringList{line});
    // For images under 512 bytes the whole log has to be empty, not just free of the four error
    // lines.
    if (image.size() < 512)
        QVERIFY2(log.lines().isEmpty(), qPrintable(log.lines().join('\n')));
}

void TestImageChecks::everySingleByteCounts_data()
{
    // The mask travels as an int and is narrowed to uint8_t when it is used.
    QTest::addColumn<bool>("asApplication");
    QTest::addColumn<int>("mask");
    QTest::newRow("application, bit 0") << true << 0x01;
    QTest::newRow("application, all bits") << true << 0xFF;
    QTest::newRow("loader, bit 7") << false << 0x80;
}

void TestImageChecks::everySingleByteCounts()
{
    // Any change of one byte of a valid image fails: the first word and the
    // signatures by their own steps, every other byte by the digest.
    QFETCH(bool, asApplication);
    QFETCH(int, mask);
    const QByteArray valid = asApplication ? handApplication() : handLoader();
    // Runs over all 512 positions, so each row of the table makes 512 separate checks.
    for (int at = 0; at < valid.size(); ++at) {
        QByteArray image = flipped(valid, at, uint8_t(mask));
        // The digest is the default, and the half-open ranges below pick out the bytes that an
        // earlier step catches. Byte 395 still expects the start signature line, for example,
        // while 396 expects the md5 line.
        QString expected = Md5Line;
        if (at < 4)
            expected = ResetLine;
        else if (at >= 392 && at < 396)
            expected = StartLine;
        else if (at >= 480 && at < 484)
            expected = EndLine;
        // A new log for each byte; with a shared one the error lines would add up and the
        // comparison with a single line would fail from the second byte on.
        DebugLog log;
        const bool result = asApplication ? link->checkApplicationData(image) : link->checkLoaderData(image);
        QVERIFY2(!result, qPrintable(QStringLiteral("byte %1").arg(at)));
        QCOMPARE(errorsLogged(log), QStringList{expected});
    }
}

void TestImageChecks::digestLinesOnlyForApplication()
{
    // Byte 300 lies between the reset word and the start signature, so the first three steps pass
    // and the check gets as far as the digest.
    QByteArray app = flipped(handApplication(), 300);
    QByteArray loader = flipped(handLoader(), 300);
    // The expected value is computed from the changed image. The stored digest in its trailer is
    // untouched by the flip and is still HandAppDigest.
    const QByteArray computed = ImageChecks::controllerDigest(app).toHex();
    // Makes sure the stored and computed lines below really expect different values; otherwise
    // mixing them up would go unnoticed.
    QVERIFY(computed != QByteArray(HandAppDigest));
    {
        DebugLog log;
        QVERIFY(!link->checkApplicationData(app));
        QCOMPARE(log.matching("md5 stored:"), QStringList{QStringLiteral("md5 stored: ") + HandAppDigest});
        QCOMPARE(log.matching("md5 computed:"), QStringList{"md5 computed: " + QString::fromLatin1(computed)});
        QCOMPARE(errorsLogged(log), QStringList{Md5Line});
    }
    {
        DebugLog log;
        QVERIFY(!link->checkLoaderData(loader));
        // The loader check fails at the same step as the application check above, but reports only
        // the error line and not the two digests.
        QVERIFY(!log.contains("md5 stored:"));
        QVERIFY(!log.contains("md5 computed:"));
        QCOMPARE(errorsLogged(log), QStringList{Md5Line});
    }
    {
        // Signature errors end the check before the digests.
        DebugLog log;
        QByteArray wrong = handLoader();
        QVERIFY(!link->checkApplicationData(wrong));
        QVERIFY(!log.contains("md5"));
    }
}

void TestImageChecks::checksLeaveDataAlone()
{
    // A mixture of accepted and refused images, so that the checks are run along their successful
    // paths as well as their failing ones. The results are ignored here.
    const QList<QByteArray> images{handApplication(), flipped(handApplication(), 500), handLoader(),
                                   TestImages::samFirmware(200, 42), QByteArray("Bank1234")};
    for (const QByteArray &original : images) {
        QByteArray data = original;
        // The copy shares its buffer with original, which still holds a reference. Any writing
        // access in a check would make data detach and get a new buffer, so the pointer comparison
        // catches even a write that leaves the bytes equal.
        const char *before = data.constData();
        link->checkApplicationData(data);
        link->checkLoaderData(data);
        link->checkSamFirmwareData(data);
        link->checkPcmData(data);
        link->checkParametersData(data);
        QCOMPARE(data, original);
        QCOMPARE(data.constData(), before);
    }
}

void TestImageChecks::samBanner_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("valid");

    const QByteArray banner = TestImages::samBanner();     // 31 bytes
    // The positions and sizes below are worked out for this 31-byte text, so the builder's default
    // banner is pinned down before they are used.
    QCOMPARE(banner, QByteArray("5916ZOR   SAM2 V1.23 March 2021"));
    const int len = int(banner.size());
    // 94 - 31 = 63, and a banner starting there covers bytes 63..93. One byte later it ends on 94
    // and must be refused.
    const int lastStart = 94 - len;                        // ends on byte 93

    QTest::newRow("at byte 42") << TestImages::samFirmware(4096, 42) << true;
    QTest::newRow("at byte 50") << TestImages::samFirmware(4096, 50) << true;
    QTest::newRow("ending on byte 93") << TestImages::samFirmware(4096, lastStart) << true;
    QTest::newRow("ending on byte 94") << TestImages::samFirmware(4096, lastStart + 1) << false;
    // The mirror case at the lower edge: only the first character lies outside the window, and
    // that is enough to refuse it.
    QTest::newRow("starting on byte 41") << TestImages::samFirmware(4096, 41) << false;
    QTest::newRow("starting on byte 93") << TestImages::samFirmware(4096, 93) << false;
    QTest::newRow("at byte 0") << TestImages::samFirmware(4096, 0) << false;
    QTest::newRow("after byte 93") << TestImages::samFirmware(4096, 200) << false;
    QTest::newRow("no banner") << TestImages::samFirmware(4096, 4096) << false;

    // The longest banner that fits: 52 bytes exactly.
    const QByteArray longest("5916ZOR   SAM7 V1234567890.1234567890 September 1999");
    // 42 + 52 = 94, so this banner fills bytes 42..93 completely. Moved to 43, it loses its last
    // digit to the window's end and the year has only three left.
    QCOMPARE(longest.size(), 52);
    QTest::newRow("52-byte banner at 42") << TestImages::samFirmware(4096, 42, longest) << true;
    QTest::newRow("52-byte banner at 43") << TestImages::samFirmware(4096, 43, longest) << false;

    // Files shorter than 94 bytes are refused, even with a whole banner.
    QTest::newRow("94 bytes, banner ending on byte 93") << TestImages::samFirmware(94, lastStart) << true;
    QTest::newRow("94 bytes, banner at 42") << TestImages::samFirmware(94, 42) << true;
    // Only 30 of the 31 banner bytes are present, as 63 + 31 = 94 is one more than the file has.
    QTest::newRow("93 bytes, banner cut by the end") << TestImages::samFirmware(93, lastStart) << false;
    // The banner ends on byte 72 and is complete, so the refusal can come only from the file size.
    QTest::newRow("93 bytes, banner complete at 42") << TestImages::samFirmware(93, 42) << false;
    QTest::newRow("80 bytes, banner cut by the end") << TestImages::samFirmware(80, 50) << false;
    // 42 + 31 = 73, the smallest file that can hold the whole banner at 42. The row below is one
    // byte shorter.
    QTest::newRow("73 bytes, banner complete at 42") << TestImages::samFirmware(73, 42) << false;
    QTest::newRow("72 bytes, banner cut by one byte") << TestImages::samFirmware(72, 42) << false;
    QTest::newRow("42 bytes") << TestImages::samFirmware(42, 42) << false;
    QTest::newRow("10 bytes") << TestImages::samFirmware(10, 42) << false;
    QTest::newRow("empty") << QByteArray() << false;

    // The banner's own form.
    const auto with = [](const char *text) { return TestImages::samFirmware(256, 45, QByteArray(text)); };
    // The shortest form of each part: one digit for both version numbers and one letter for the
    // month. The year 0000 passes too, since only the number of digits counts and not the value.
    QTest::newRow("one-letter month") << with("5916ZOR   SAM0 V0.0 x 0000") << true;
    QTest::newRow("two blanks") << with("5916ZOR  SAM2 V1.23 March 2021") << false;
    QTest::newRow("four blanks") << with("5916ZOR    SAM2 V1.23 March 2021") << false;
    // Exactly one digit is allowed after SAM and a blank must follow it, so the 2 of 12 breaks the
    // match.
    QTest::newRow("two-digit DSP number") << with("5916ZOR   SAM12 V1.23 March 2021") << false;
    QTest::newRow("no minor version") << with("5916ZOR   SAM2 V1 March 2021") << false;
    QTest::newRow("three-digit year") << with("5916ZOR   SAM2 V1.23 March 202") << false;
    QTest::newRow("lower case") << with("5916zor   sam2 v1.23 march 2021") << false;
    QTest::newRow("tab for a blank") << with("5916ZOR\t  SAM2 V1.23 March 2021") << false;
}

void TestImageChecks::samBanner()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, valid);
    QCOMPARE(link->checkSamFirmwareData(image), valid);
}

void TestImageChecks::samBannerValuesLogged()
{
    // All five values differ, so two captured parts logged under each other's names would be
    // found. At 44 this 34-byte banner ends on byte 77, well inside the window.
    QByteArray image = TestImages::samFirmware(1000, 44, TestImages::samBanner(3, 12, 7, "November", 2019));
    DebugLog log;
    QVERIFY(link->checkSamFirmwareData(image));
    QCOMPARE(log.matching("Sam:"), QStringList{"Sam: 3"});
    QCOMPARE(log.matching("Major Version:"), QStringList{"Major Version: 12"});
    QCOMPARE(log.matching("Minor Version:"), QStringList{"Minor Version: 7"});
    QCOMPARE(log.matching("Month:"), QStringList{"Month: November"});
    QCOMPARE(log.matching("Year:"), QStringList{"Year: 2019"});

    // Removes the lines of the successful check, so that the empty log expected below speaks for
    // the second image alone.
    log.clear();
    // A valid banner, but outside the searched bytes. The refusal must be silent, unlike the
    // controller checks, which name the step that failed.
    QByteArray none = TestImages::samFirmware(1000, 300);
    QVERIFY(!link->checkSamFirmwareData(none));
    QVERIFY(log.lines().isEmpty());
}

void TestImageChecks::samBannerPatternBuiltOnce()
{
    // The address of the returned object is remembered across a check that uses it. Getting the
    // same address afterwards means the expression was not compiled into a new object.
    const QRegularExpression &first = ImageChecks::samBannerPattern();
    QByteArray image = TestImages::samFirmware(200, 42);
    QVERIFY(link->checkSamFirmwareData(image));
    QVERIFY(&ImageChecks::samBannerPattern() == &first);
    QVERIFY(first.isValid());
    // The five groups are, in order, the DSP number, major version, minor version, month and year
    // logged by the check. The three blanks before SAM are literal, which is why other spacing is
    // refused.
    QCOMPARE(first.pattern(), QStringLiteral("5916ZOR   SAM(\\d) V(\\d+)\\.(\\d+) (\\w+) (\\d{4})"));
    QCOMPARE(first.patternOptions(), QRegularExpression::NoPatternOption);
    QCOMPARE(first.captureCount(), 5);
}

void TestImageChecks::bankMagic_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("valid");
    QTest::newRow("exactly Bank") << QByteArray("Bank") << true;
    // The length is given because construction from a plain C string would stop at the zero byte
    // and leave just "Bank": four letters and three data bytes make 7.
    QTest::newRow("Bank and data") << QByteArray("Bank\x00\x01\xFF", 7) << true;
    QTest::newRow("Bank file") << TestImages::bankFileBytes(0, 5000) << true;
    QTest::newRow("three bytes") << QByteArray("Ban") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("lower case") << QByteArray("bank0000") << false;
    QTest::newRow("upper case") << QByteArray("BANK0000") << false;
    QTest::newRow("shifted") << QByteArray(" Bank") << false;
    QTest::newRow("Bank later") << QByteArray("xxxxBank") << false;
    QTest::newRow("last letter wrong") << QByteArray("Banc") << false;
    // Here too the explicit length is needed; without it the leading zero would give an empty
    // array, which already has its own row.
    QTest::newRow("zero first") << QByteArray("\0ank", 4) << false;
}

void TestImageChecks::bankMagic()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, valid);
    // Both checks follow the same rule, the four letters at the very start in this exact case, so
    // one table serves the two of them.
    QCOMPARE(link->checkPcmData(data), valid);
    QCOMPARE(link->checkParametersData(data), valid);
}

void TestImageChecks::bankChecksThroughMetaObject()
{
    // The two checks have no caller in the editor: they are slots, reached
    // by name.
    for (const char *name : {"checkPcmData", "checkParametersData"}) {
        // The second text differs in one letter, so each slot is seen to return both true and
        // false.
        for (const QByteArray &original : {QByteArray("Bank...."), QByteArray("Bonk....")}) {
            QByteArray data = original;
            // Starts as the opposite of the expected answer, so a call that never delivers its
            // return value fails the comparison.
            bool result = !original.startsWith("Bank");
            // A return value can only be fetched from a call that has finished, hence the direct
            // connection. The argument type is spelled with its reference because the slot is
            // looked up by name and parameter types; if none matches, invokeMethod() returns
            // false.
            QVERIFY(QMetaObject::invokeMethod(link.get(), name, Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                              Q_ARG(QByteArray &, data)));
            QCOMPARE(result, original.startsWith("Bank"));
        }
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the class with Q_OBJECT is defined in this source file and must be known at
// that point.
QTEST_GUILESS_MAIN(TestImageChecks)
#include "tst_imagechecks.moc"
