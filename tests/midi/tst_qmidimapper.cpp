/*
 * Tests QMidiMapper in three ways: its constructor passes on the parent, its slots can be found by
 * signature in the meta-object, and calling them leaves a message as it was. The signature test
 * reads only the static meta-object and needs no instance. The other two build their own mapper,
 * so the tests share no state and can run in any order.
 */
#include "qmidimapper.h"
#include "qmidimessage.h"

#include <QMetaMethod>
#include <QtTest>

class TestQMidiMapper : public QObject
{
    Q_OBJECT

private slots:
    void constructorTakesTheParent();
    void declaredSlots_data();
    void declaredSlots();
    void slotsLeaveTheMessageAlone();
};

void TestQMidiMapper::constructorTakesTheParent()
{
    QObject parent;
    // Allocated on the heap without a delete because the parent on the stack destroys its children
    // when the test returns.
    QMidiMapper *mapper = new QMidiMapper(&parent);
    QCOMPARE(mapper->parent(), &parent);
}

void TestQMidiMapper::declaredSlots_data()
{
    QTest::addColumn<QByteArray>("signature");
    QTest::addColumn<bool>("cloned");
    QTest::newRow("setMappingState(bool)") << QByteArray("setMappingState(bool)") << false;
    // For a default argument moc registers a second, shorter signature and flags it Cloned, so
    // only this row expects true.
    QTest::newRow("setMappingState()") << QByteArray("setMappingState()") << true;
    QTest::newRow("setWidget") << QByteArray("setWidget(QWidget*)") << false;
    QTest::newRow("onMidiMessageReceive") << QByteArray("onMidiMessageReceive(QMidiMessage*)") << false;
}

void TestQMidiMapper::declaredSlots()
{
    QFETCH(QByteArray, signature);
    QFETCH(bool, cloned);

    const QMetaObject &meta = QMidiMapper::staticMetaObject;
    const int index = meta.indexOfSlot(signature.constData());
    // indexOfSlot also searches base classes and gives -1 for an unknown signature; comparing with
    // methodOffset rejects both a missing slot and an inherited one.
    QVERIFY2(index >= meta.methodOffset(), signature.constData());
    const QMetaMethod method = meta.method(index);
    QCOMPARE(method.methodType(), QMetaMethod::Slot);
    QCOMPARE(method.access(), QMetaMethod::Public);
    QCOMPARE(bool(method.attributes() & QMetaMethod::Cloned), cloned);
}

void TestQMidiMapper::slotsLeaveTheMessageAlone()
{
    QMidiMapper mapper;
    QMidiMessage message;
    message.setStatus(0x90)->setPitch(60)->setVelocity(100);
    // QPointer turns null once its object is destroyed.
    QPointer<QMidiMessage> alive(&message);

    QVERIFY(QMetaObject::invokeMethod(&mapper, "setMappingState"));
    QVERIFY(QMetaObject::invokeMethod(&mapper, "setMappingState", Q_ARG(bool, false)));
    mapper.setWidget(nullptr);
    mapper.onMidiMessageReceive(&message);

    QVERIFY(alive);
    QCOMPARE(message.getStatus(), 0x90u);
    QCOMPARE(message.getPitch(), 60u);
    QCOMPARE(message.getVelocity(), 100u);
    QVERIFY(mapper.children().isEmpty());
}

QTEST_GUILESS_MAIN(TestQMidiMapper)
#include "tst_qmidimapper.moc"
