/*
 * Checks that widgets already on screen follow a change of language, in both their texts and their
 * left-to-right or right-to-left layout. A small panel reads its texts through the shared Message
 * object when it is built and again at each languageChanged signal. The tests switch the locale
 * through one helper, count the signals with spies, and compare the panel with fixed English texts
 * or with the language's own table. Because Message outlives a test, it is reset after each one.
 */
#include "core/languages/input_tip_utils.h"
#include "core/languages/language_table.h"
#include "core/languages/message_utils.h"
#include "core/languages/multi_language.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A view as the features write them: texts only by key, read again on every
// language change.
class TranslatedPanel : public QWidget
{
public:
    // Reads the texts once itself, since the signal comes only with a change and the labels would
    // be empty until then. Having the panel as receiver ends the connection when the panel is
    // destroyed.
    TranslatedPanel()
    {
        auto *layout = new QHBoxLayout(this);
        layout->addWidget(m_title);
        layout->addWidget(m_search);
        layout->addWidget(m_cancel);
        retranslate();
        connect(&Message::instance(), &Message::languageChanged, this, &TranslatedPanel::retranslate);
    }

    // Created without a parent; adding them to the panel's layout makes the panel their owner.
    QLabel *m_title = new QLabel;
    QLineEdit *m_search = new QLineEdit;
    QPushButton *m_cancel = new QPushButton;

private:
    void retranslate()
    {
        m_title->setText(Message::text(QStringLiteral("settings_language")));
        m_search->setPlaceholderText(InputTipUtils::enterHintText());
        m_cancel->setText(Message::text(QStringLiteral("cancel")));
    }
};

void switchTo(MultiLanguage language)
{
    Message::instance().setLocale(language.languageCode(), language.countryCode());
}

} // namespace

class TestLanguageSwitch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs after a failed test too, so one that stops while Arabic is in force does not pass it on
    // to the next.
    void cleanup() { Message::resetForTest(); }

    void switchesTextsAndDirectionWithoutRestart()
    {
        TranslatedPanel panel;
        panel.resize(600, 40);
        panel.show();
        // The position checks below need a shown panel whose layout has given the widgets their
        // places.
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QCOMPARE(panel.m_title->text(), QStringLiteral("Language"));
        QCOMPARE(panel.m_cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(panel.m_search->placeholderText(), QStringLiteral("Enter symbol"));
        QCOMPARE(panel.layoutDirection(), Qt::LeftToRight);
        QVERIFY(panel.m_title->geometry().center().x() < panel.m_cancel->geometry().center().x());

        QSignalSpy changed(&Message::instance(), &Message::languageChanged);
        QSignalSpy directionChanged(&Message::instance(), &Message::layoutDirectionChanged);
        switchTo(MultiLanguage::arAE);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(directionChanged.size(), 1);

        const LanguageTable &arabic = MultiLanguage(MultiLanguage::arAE).message();
        QCOMPARE(panel.m_title->text(), arabic.textOrKey(QStringLiteral("settings_language")));
        QCOMPARE(panel.m_cancel->text(), arabic.textOrKey(QStringLiteral("cancel")));
        // The hint is expected to be the two texts joined with nothing added between them.
        QCOMPARE(panel.m_search->placeholderText(),
                 arabic.textOrKey(QStringLiteral("enter")) + arabic.textOrKey(QStringLiteral("symbol")));
        QVERIFY(panel.m_title->text() != QStringLiteral("Language"));

        // Every widget of the tree is laid out right to left.
        QCOMPARE(panel.layoutDirection(), Qt::RightToLeft);
        // The panel sets no direction on its children, so the field must have inherited this one.
        QCOMPARE(panel.m_search->layoutDirection(), Qt::RightToLeft);
        // Lays the row out at once; otherwise the new positions would have to wait for the event
        // loop.
        panel.layout()->activate();
        QVERIFY(panel.m_title->geometry().center().x() > panel.m_cancel->geometry().center().x());

        switchTo(MultiLanguage::enUS);
        QCOMPARE(panel.m_title->text(), QStringLiteral("Language"));
        QCOMPARE(panel.m_search->placeholderText(), QStringLiteral("Enter symbol"));
        QCOMPARE(panel.layoutDirection(), Qt::LeftToRight);
        panel.layout()->activate();
        QVERIFY(panel.m_title->geometry().center().x() < panel.m_cancel->geometry().center().x());
        // The spy is not cleared in between: one change to Arabic plus one back to English makes
        // 2.
        QCOMPARE(directionChanged.size(), 2);
    }

    // Another left-to-right language changes the texts but not the direction;
    // choosing the language in force changes nothing.
    void directionOnlyChangesForArabic()
    {
        TranslatedPanel panel;
        QSignalSpy changed(&Message::instance(), &Message::languageChanged);
        QSignalSpy directionChanged(&Message::instance(), &Message::layoutDirectionChanged);
        // The first call switches and the second repeats the language in force, so two calls give
        // one languageChanged.
        switchTo(MultiLanguage::jaJP);
        switchTo(MultiLanguage::jaJP);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(directionChanged.size(), 0);
        QCOMPARE(panel.layoutDirection(), Qt::LeftToRight);
        // Shows that Japanese really took effect, so the zero direction changes do not come from a
        // switch that did nothing.
        QCOMPARE(panel.m_cancel->text(),
                 MultiLanguage(MultiLanguage::jaJP).message().textOrKey(QStringLiteral("cancel")));
    }
};

// The panel is a real widget, so this test needs the full application object, unlike the table
// tests with their GUI-less main.
QTEST_MAIN(TestLanguageSwitch)
#include "tst_language_switch.moc"
