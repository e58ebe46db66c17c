#include "core/languages/language_table.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

LanguageTable arabicTable()
{
    return LanguageTable::load(QStringLiteral(":/assets/i18n/ar_AE.json"));
}

bool hasArabicLetter(const QString &text)
{
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Arabic && c.isLetter()) {
            return true;
        }
    }
    return false;
}

} // namespace

// The Arabic table is the only right-to-left one. Word-wrapped labels, message
// boxes and tool tips take a paragraph's direction from its first strong letter,
// not from the window, so each Arabic text must start with Arabic once its
// placeholders are filled.
class TestArabicTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startsRightToLeftWhenFilled()
    {
        const LanguageTable table = arabicTable();
        QVERIFY(table.size() > 0);
        // The side and order-kind words are Arabic texts of the table itself;
        // everything else the program puts in may be Latin (company, symbol,
        // host, numbers), so the worst case is filled in for it.
        const QString side = table.textOrKey(QStringLiteral("buy_first_upper"));
        const QString orderKind = table.textOrKey(QStringLiteral("limit_lower"));
        static const QRegularExpression latinFilled(QStringLiteral("%s|%T|\\{[A-Za-z]+\\}"));

        QStringList leftToRight;
        for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) {
            if (!hasArabicLetter(it.value())) {
                continue; // "FX", "SL/TP", the privacy address: Latin on purpose
            }
            QString filled = it.value();
            filled.replace(QStringLiteral("{type}"), side);
            filled.replace(QStringLiteral("{tradeType}"), orderKind);
            filled.replace(latinFilled, QStringLiteral("Belmor EURUSD 1.5"));
            if (!filled.isRightToLeft()) {
                leftToRight.append(it.key() + QStringLiteral(": ") + it.value());
            }
        }
        QVERIFY2(leftToRight.isEmpty(), qPrintable(leftToRight.join(QLatin1Char('\n'))));
    }

    // Plain logical-order Arabic only: presentation forms (left by copying shaped
    // or reversed text) break searching and shaping, tatweel and direction marks
    // have no place in interface texts, and numbers use the digits 0-9.
    void plainCharacters()
    {
        const LanguageTable table = arabicTable();
        const auto unwanted = [](char32_t c) {
            return c == 0x0640                      // tatweel
                   || (c >= 0xFB50 && c <= 0xFDFF)  // presentation forms A
                   || (c >= 0xFE70 && c <= 0xFEFF)  // presentation forms B
                   || c == 0x200E || c == 0x200F    // direction marks
                   || (c >= 0x202A && c <= 0x202E)  // embeddings and overrides
                   || (c >= 0x2066 && c <= 0x2069)  // isolates
                   || (c >= 0x0660 && c <= 0x0669)  // Arabic-Indic digits
                   || (c >= 0x06F0 && c <= 0x06F9); // extended Arabic-Indic digits
        };
        QStringList offending;
        for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) {
            const QList<uint> codePoints = it.value().toUcs4();
            if (std::any_of(codePoints.cbegin(), codePoints.cend(),
                            [&](uint c) { return unwanted(char32_t(c)); })) {
                offending.append(it.key());
            }
        }
        QVERIFY2(offending.isEmpty(), qPrintable(offending.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(TestArabicTexts)
#include "tst_arabic_texts.moc"
