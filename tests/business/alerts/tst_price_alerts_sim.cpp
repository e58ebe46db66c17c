#include <QtTest>
class TestPriceAlertsSim : public QObject
{
    Q_OBJECT private Q_SLOTS : void todo() {}
};
QTEST_MAIN(TestPriceAlertsSim)
#include "tst_price_alerts_sim.moc"
