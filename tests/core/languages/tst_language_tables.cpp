#include "core/languages/language_table.h"
#include "core/languages/local_strings.h"
#include "core/languages/multi_language.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The documented key set, in the order of the English table; every table holds all of it.
QStringList readKeySet()
{
    QStringList keys;
    QFile file(QStringLiteral(":/text_keys.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return keys;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) {
            keys.append(line);
        }
    }
    return keys;
}

const QStringList &documentedKeys()
{
    static const QStringList keys = readKeySet();
    return keys;
}

constexpr qsizetype kKeyCount = 925;

const QSet<QString> kNamedPlaceholders{
    QStringLiteral("type"),     QStringLiteral("lots"),      QStringLiteral("symbol"),
    QStringLiteral("price"),    QStringLiteral("priceType"), QStringLiteral("tradeType"),
    QStringLiteral("slippage"), QStringLiteral("quantity"),  QStringLiteral("inputQTY"),
    QStringLiteral("minQTY"),   QStringLiteral("quote"),     QStringLiteral("quoteType"),
};

// Tables whose texts are all written: every key they hold has a text, none is left
// null. A table joins this list in the same change that writes its last text; when
// the work is done the list names all nine tables.
const QStringList kCompleteTables{
    QStringLiteral("en_US"), QStringLiteral("zh_CN"), QStringLiteral("zh_HK"),
    QStringLiteral("ja_JP"), QStringLiteral("th_TH"), QStringLiteral("es_ES"),
    QStringLiteral("pt_PT"), QStringLiteral("id_ID"), QStringLiteral("ar_AE"),
};

// The placeholders a text carries that something fills or shows by name: names in
// braces, "%T", and the back-office names in square brackets. "%s" is counted apart.
QSet<QString> namedPlaceholders(const QString &text)
{
    static const QRegularExpression named(QStringLiteral("\\{[A-Za-z]+\\}|%T|\\[(?:symbol|accounts)\\]"));
    QSet<QString> found;
    for (auto match = named.globalMatch(text); match.hasNext();) {
        found.insert(match.next().captured());
    }
    return found;
}

LanguageTable loadTable(const QString &shortName, QStringList *problems)
{
    return LanguageTable::load(QStringLiteral(":/assets/i18n/") + shortName + QStringLiteral(".json"),
                               problems);
}

} // namespace

class TestLanguageTables : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void documentedKeySet()
    {
        const QStringList &keys = documentedKeys();
        QCOMPARE(keys.size(), kKeyCount);
        QCOMPARE(QSet<QString>(keys.cbegin(), keys.cend()).size(), kKeyCount);
    }

    void dataFile_data()
    {
        QTest::addColumn<QString>("shortName");
        for (const MultiLanguage language : MultiLanguage::values()) {
            QTest::addRow("%s", qPrintable(language.shortName())) << language.shortName();
        }
    }

    // Each data file is valid JSON with no repeated key and holds exactly the documented
    // keys in their order, so no trader of any language sees a key in place of a text.
    void dataFile()
    {
        QFETCH(QString, shortName);
        QStringList problems;
        const LanguageTable table = loadTable(shortName, &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

        const QStringList &documented = documentedKeys();
        const QSet<QString> expected(documented.cbegin(), documented.cend());
        const QSet<QString> actual(table.keys().cbegin(), table.keys().cend());
        const QStringList extra = (actual - expected).values();
        const QStringList missing = (expected - actual).values();
        QVERIFY2(extra.isEmpty(),
                 qPrintable(QStringLiteral("not documented: ") + extra.join(QLatin1Char(' '))));
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(QLatin1Char(' '))));
        QCOMPARE(table.keys(), documented);
    }

    void texts_data() { dataFile_data(); }

    // Texts carry the placeholders of the English text and nothing undocumented;
    // the empty text is a text only where a table documents it.
    void texts()
    {
        QFETCH(QString, shortName);
        const LanguageTable table = loadTable(shortName, nullptr);
        const LanguageTable english = loadTable(QStringLiteral("en_US"), nullptr);
        const QRegularExpression named(QStringLiteral("\\{([A-Za-z]+)\\}"));
        const QRegularExpression percent(QStringLiteral("%[A-Za-z]"));
        const bool cjk = shortName == QLatin1String("zh_CN") || shortName == QLatin1String("zh_HK") ||
                         shortName == QLatin1String("ja_JP");

        for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) {
            const QString &key = it.key();
            const QString &text = it.value();
            const QByteArray where = (shortName + QLatin1Char(' ') + key).toUtf8();

            if (text.isEmpty()) {
                QVERIFY2(cjk && key == QLatin1String("word_separator_space"), where.constData());
            }
            if (const QString *englishText = english.find(key)) {
                QVERIFY2(text.count(QLatin1String("%s")) == englishText->count(QLatin1String("%s")),
                         where.constData());
            }
            for (auto match = named.globalMatch(text); match.hasNext();) {
                QVERIFY2(kNamedPlaceholders.contains(match.next().captured(1)), where.constData());
            }
            for (auto match = percent.globalMatch(text); match.hasNext();) {
                const QString found = match.next().captured();
                QVERIFY2(found == QLatin1String("%s") ||
                             (found == QLatin1String("%T") && key == QLatin1String("pf_updated_at")),
                         where.constData());
            }
        }
    }

    // Each translation keeps the named placeholders of the English text, so every
    // value the caller passes lands somewhere. The one documented difference: the
    // Chinese price confirmation names the price kind where the others name the order
    // kind (the caller passes both).
    void namedPlaceholdersMatchEnglish_data() { dataFile_data(); }

    void namedPlaceholdersMatchEnglish()
    {
        QFETCH(QString, shortName);
        const LanguageTable table = loadTable(shortName, nullptr);
        const LanguageTable english = loadTable(QStringLiteral("en_US"), nullptr);
        const bool chinese = shortName == QLatin1String("zh_CN") || shortName == QLatin1String("zh_HK");
        for (auto it = table.texts().cbegin(); it != table.texts().cend(); ++it) {
            const QString *englishText = english.find(it.key());
            if (!englishText) {
                continue;
            }
            QSet<QString> expected = namedPlaceholders(*englishText);
            if (chinese && it.key() == QLatin1String("place_order_at_price_tip")) {
                expected.remove(QStringLiteral("{tradeType}"));
                expected.insert(QStringLiteral("{priceType}"));
            }
            QVERIFY2(namedPlaceholders(it.value()) == expected,
                     qPrintable(shortName + QLatin1Char(' ') + it.key() + QStringLiteral(": ") + it.value()));
        }
    }

    void completeTableHasEveryText_data()
    {
        QTest::addColumn<QString>("shortName");
        for (const QString &shortName : kCompleteTables) {
            QTest::addRow("%s", qPrintable(shortName)) << shortName;
        }
    }

    // A finished table shows no key in place of a text.
    void completeTableHasEveryText()
    {
        QFETCH(QString, shortName);
        const LanguageTable table = loadTable(shortName, nullptr);
        QVERIFY(table.size() > 0);
        QStringList withoutText;
        for (const QString &key : table.keys()) {
            if (!table.find(key)) {
                withoutText.append(key);
            }
        }
        QVERIFY2(withoutText.isEmpty(),
                 qPrintable(QStringLiteral("no text: ") + withoutText.join(QLatin1Char(' '))));
    }

    // Texts whose form differs between the tables by rule.
    void separatorsAndPeriods_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("space");
        QTest::addColumn<QString>("period");
        const QString fullStop = QStringLiteral("\u3002");
        for (const MultiLanguage language : MultiLanguage::values()) {
            const bool chinese = language == MultiLanguage::zhCN || language == MultiLanguage::zhHK;
            const bool noSpace = chinese || language == MultiLanguage::jaJP;
            QTest::addRow("%s", qPrintable(language.shortName()))
                << language.shortName() << (noSpace ? QString(QLatin1String("")) : QStringLiteral(" "))
                << (chinese ? fullStop : QStringLiteral("."));
        }
    }

    void separatorsAndPeriods()
    {
        QFETCH(QString, shortName);
        QFETCH(QString, space);
        QFETCH(QString, period);
        const LanguageTable table = loadTable(shortName, nullptr);
        QVERIFY(table.find(QStringLiteral("word_separator_space")));
        QCOMPARE(*table.find(QStringLiteral("word_separator_space")), space);
        QVERIFY(table.find(QStringLiteral("punctuation_mark_period")));
        QCOMPARE(*table.find(QStringLiteral("punctuation_mark_period")), period);
    }

    // Back-office error codes: every table holds all of them, and English has a text for each.
    void backOfficeErrorTexts()
    {
        const LanguageTable &english = LocalEnsString::enMap();
        QStringList codes;
        for (const QString &key : english.keys()) {
            if (key.startsWith(QLatin1String("bo_api_error"))) {
                codes.append(key);
                QVERIFY2(english.find(key) && !english.find(key)->isEmpty(), qPrintable(key));
            }
        }
        QCOMPARE(codes.size(), 173);
        QVERIFY(codes.contains(QStringLiteral("bo_api_error_other")));
        QCOMPARE(*english.find(QStringLiteral("bo_api_error101")), QStringLiteral("%s already exists."));
        QCOMPARE(*english.find(QStringLiteral("bo_api_error_other")), QStringLiteral("Error Code: %s."));
        for (const MultiLanguage language : MultiLanguage::values()) {
            for (const QString &key : std::as_const(codes)) {
                QVERIFY2(language.message().contains(key),
                         qPrintable(language.shortName() + QLatin1Char(' ') + key));
            }
        }
    }

    // The tables are built once and then always the same object.
    void gettersReturnOneTable()
    {
        QCOMPARE(&LocalEnsString::enMap(), &LocalEnsString::enMap());
        QCOMPARE(&LocalZHCNString::zhCNMap(), &MultiLanguage(MultiLanguage::zhCN).message());
        QCOMPARE(&LocalArString::arMap(), &MultiLanguage(MultiLanguage::arAE).message());
        QCOMPARE(LocalThString::thMap().size(), kKeyCount);
    }

    void loaderRejects_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QStringList>("keys");
        QTest::addRow("repeated key keeps the first")
            << QByteArray(R"({"a": "one", "b": null, "a": "two"})") << QStringLiteral("more than once")
            << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::addRow("number value") << QByteArray(R"({"a": 5, "b": "B"})") << QStringLiteral("neither")
                                      << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::addRow("not an object")
            << QByteArray(R"(["a"])") << QStringLiteral("not a JSON object") << QStringList{};
        QTest::addRow("broken text") << QByteArray(R"({"a": "one")") << QStringLiteral("not valid JSON")
                                     << QStringList{};
        QTest::addRow("not UTF-8") << QByteArray("{\"a\": \"\xff\"}") << QStringLiteral("not valid JSON")
                                   << QStringList{};
    }

    void loaderRejects()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, problem);
        QFETCH(QStringList, keys);
        QStringList problems;
        const LanguageTable table = LanguageTable::fromJson(json, &problems);
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
        QCOMPARE(table.keys(), keys);
        if (keys.contains(QStringLiteral("a")) && table.find(QStringLiteral("a"))) {
            QCOMPARE(*table.find(QStringLiteral("a")), QStringLiteral("one"));
        }
    }

    void nullMeansNoText()
    {
        const LanguageTable table = LanguageTable::fromJson(R"({"later": null, "blank": ""})");
        QVERIFY(table.contains(QStringLiteral("later")));
        QVERIFY(!table.find(QStringLiteral("later")));
        QCOMPARE(table.textOrKey(QStringLiteral("later")), QStringLiteral("later"));
        QVERIFY(table.find(QStringLiteral("blank")));
        QCOMPARE(table.textOrKey(QStringLiteral("blank")), QString());
        QVERIFY(!table.contains(QStringLiteral("absent")));
    }

    void missingFileGivesEmptyTable()
    {
        QStringList problems;
        const LanguageTable table =
            LanguageTable::load(QStringLiteral(":/assets/i18n/xx_XX.json"), &problems);
        QCOMPARE(table.size(), 0);
        QCOMPARE(problems.size(), 1);
    }

    // A deferred table reads its file at its first use, not when it is made;
    // copies made before that read it too, and a missing file still reads as
    // an empty table.
    void deferredTableReadsAtFirstUse()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("xx_XX.json"));
        const LanguageTable table = LanguageTable::deferred(path);
        const LanguageTable copy = table;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(R"({"cancel": "Abbrechen", "later": null})");
        file.close();

        QCOMPARE(table.textOrKey(QStringLiteral("cancel")), QStringLiteral("Abbrechen"));
        QVERIFY(table.contains(QStringLiteral("later")));
        QVERIFY(!table.find(QStringLiteral("later")));
        QCOMPARE(copy.keys(), (QStringList{QStringLiteral("cancel"), QStringLiteral("later")}));
        // Read once: a later change of the file is not seen.
        QVERIFY(file.remove());
        QCOMPARE(table.size(), 2);

        const LanguageTable missing = LanguageTable::deferred(folder.filePath(QStringLiteral("yy.json")));
        QCOMPARE(missing.textOrKey(QStringLiteral("cancel")), QStringLiteral("cancel"));
        QCOMPARE(missing.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestLanguageTables)
#include "tst_language_tables.moc"
