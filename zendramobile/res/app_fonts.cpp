#include "res/app_fonts.h"

#include "core/languages/message_utils.h"
#include "core/utils/log_utils.h"
#include "res/font_family_renamer.h"
#include "res/themes_utils.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QResource>

#include <array>

// Outside any namespace: Q_INIT_RESOURCE declares the initialiser where it is used.
static void initFontResource()
{
#ifdef ZENDRA_HAS_FONT_RESOURCE
    // The font resource lives in a static library; naming its initialiser
    // keeps the linker from dropping it.
    Q_INIT_RESOURCE(zendra_fonts);
#endif
}

namespace {

struct FontAsset
{
    const QString &name;
    const char *file;
    // The family the file registers under its own name: the stand-in when the
    // file cannot be registered, and the target of the collection's substitution.
    const char *ownFamily;
    bool collection;
    // Registered only once a language or a glyph needs it: the CJK collection
    // alone is about 19 MB, several times all the other faces together.
    bool deferred = false;
};

const std::array<FontAsset, 10> &fontAssets()
{
    static const std::array<FontAsset, 10> assets{{
        {AppFonts::robotoRegular, "Roboto-Regular.ttf", "Roboto", false},
        {AppFonts::robotoMedium, "Roboto-Medium.ttf", "Roboto Medium", false},
        {AppFonts::robotoBold, "Roboto-Bold.ttf", "Roboto", false},
        {AppFonts::trebuchetMs, "NotoSans-Regular.ttf", "Noto Sans", false},
        {AppFonts::trebuchetMsBold, "NotoSans-Bold.ttf", "Noto Sans", false},
        {AppFonts::interRegular, "Inter-Regular.otf", "Inter", false},
        {AppFonts::interMedium, "Inter-Medium.otf", "Inter Medium", false},
        {AppFonts::notoSansScRegular, "NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", true, true},
        {AppFonts::notoSansThaiRegular, "NotoSansThai-Regular.ttf", "Noto Sans Thai", false},
        {AppFonts::notoSansArabicRegular, "NotoSansArabic-Regular.ttf", "Noto Sans Arabic", false},
    }};
    return assets;
}

const FontAsset *findAsset(const QString &name)
{
    for (const FontAsset &asset : fontAssets()) {
        if (asset.name == name) {
            return &asset;
        }
    }
    return nullptr;
}

// The bytes of a font resource. The fonts are compiled in uncompressed, so
// their bytes are used where they stand in the program, without a copy: only
// the pages of the tables and glyphs that are drawn become resident.
QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression &&
        resource.data()) {
        return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()),
                                       qsizetype(resource.size()));
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool registerAsset(const FontAsset &asset)
{
    const QString path = AppFonts::resourcePath(asset.name);
    const QByteArray data = resourceBytes(path);
    if (data.isEmpty()) {
        Log::e(QStringLiteral("Font file missing: ") + path);
        return false;
    }
    if (asset.collection) {
        // A collection shares tables between its fonts; it keeps its names.
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(asset.ownFamily))) {
            Log::e(QStringLiteral("Font collection not registered: ") + path);
            return false;
        }
        QFont::removeSubstitutions(asset.name);
        QFont::insertSubstitution(asset.name, QString::fromLatin1(asset.ownFamily));
        return true;
    }
    // The build names the shipped faces already; a file that still has its
    // own name is renamed here, in a copy.
    const QByteArray named = FontFamilyRenamer::familyNames(data).contains(asset.name)
                                 ? data
                                 : FontFamilyRenamer::rename(data, asset.name);
    const int id = named.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(named);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(asset.name)) {
        Log::e(QStringLiteral("Font not registered as ") + asset.name + QStringLiteral(": ") + path);
        return false;
    }
    return true;
}

QStringList &registeredNames()
{
    static QStringList names;
    return names;
}

bool registerOnce(const FontAsset &asset)
{
    if (registeredNames().contains(asset.name)) {
        return true;
    }
    initFontResource();
    if (registerAsset(asset)) {
        registeredNames().append(asset.name);
        return true;
    }
    // The system may still have the face under its own name.
    QFont::removeSubstitutions(asset.name);
    QFont::insertSubstitution(asset.name, QString::fromLatin1(asset.ownFamily));
    return false;
}

// The deferred faces that the language on show draws with.
void registerForLanguage()
{
    const std::optional<QString> family =
        ThemesUtils::defaultFontFamilyForLanguageIndex(Message::instance().language().index());
    if (family && !AppFonts::registerFamily(*family)) {
        Log::e(QStringLiteral("Font of the language not registered: ") + *family);
    }
}

// Whether a face of the font database draws the script (before ours is
// registered: an installed one).
bool draws(QFontDatabase::WritingSystem script)
{
    return !QFontDatabase::families(script).isEmpty();
}

} // namespace

QStringList AppFonts::registerApplicationFonts()
{
    static bool followsLanguage = false;
    QStringList failed;
    for (const FontAsset &asset : fontAssets()) {
        if (asset.deferred) {
            // Until then the system's face of the same name stands in.
            if (!registeredNames().contains(asset.name)) {
                QFont::removeSubstitutions(asset.name);
                QFont::insertSubstitution(asset.name, QString::fromLatin1(asset.ownFamily));
            }
            continue;
        }
        if (!registerOnce(asset)) {
            failed.append(asset.name);
        }
    }
    // The language lists name Chinese and Japanese in their own script: with
    // no installed face for it, ours is needed from the start.
    if (!draws(QFontDatabase::SimplifiedChinese) || !draws(QFontDatabase::Japanese)) {
        if (!registerFamily(notoSansScRegular)) {
            failed.append(notoSansScRegular);
        }
    }
    if (!followsLanguage) {
        followsLanguage = true;
        QObject::connect(&Message::instance(), &Message::languageChanged, &registerForLanguage);
    }
    registerForLanguage();
    return failed;
}

bool AppFonts::registerFamily(const QString &familyName)
{
    const FontAsset *asset = findAsset(familyName);
    return asset && registerOnce(*asset);
}

bool AppFonts::isRegistered(const QString &familyName)
{
    return registeredNames().contains(familyName);
}

QStringList AppFonts::familyNames()
{
    QStringList names;
    for (const FontAsset &asset : fontAssets()) {
        names.append(asset.name);
    }
    return names;
}

QString AppFonts::resourcePath(const QString &familyName)
{
    if (const FontAsset *asset = findAsset(familyName)) {
        return QStringLiteral(":/assets/fonts/") + QString::fromLatin1(asset->file);
    }
    return {};
}
