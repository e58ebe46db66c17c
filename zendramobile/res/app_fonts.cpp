#include "res/app_fonts.h"

#include "common/utils/log_utils.h"
#include "res/font_family_renamer.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>

#include <array>

namespace {

struct FontAsset
{
    const QString &name;
    const char *file;
    // The family the file registers under its own name: the stand-in when the
    // file cannot be registered, and the target of the collection's substitution.
    const char *ownFamily;
    bool collection;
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
        {AppFonts::notoSansScRegular, "NotoSansCJK-Regular.ttc", "Noto Sans CJK SC", true},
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

bool registerAsset(const FontAsset &asset)
{
    QFile file(AppFonts::resourcePath(asset.name));
    if (!file.open(QIODevice::ReadOnly)) {
        Log::e(QStringLiteral("Font file missing: ") + file.fileName());
        return false;
    }
    const QByteArray data = file.readAll();
    if (asset.collection) {
        // A collection shares tables between its fonts; it keeps its names.
        const int id = QFontDatabase::addApplicationFontFromData(data);
        if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QLatin1String(asset.ownFamily))) {
            Log::e(QStringLiteral("Font collection not registered: ") + file.fileName());
            return false;
        }
        QFont::removeSubstitutions(asset.name);
        QFont::insertSubstitution(asset.name, QString::fromLatin1(asset.ownFamily));
        return true;
    }
    const QByteArray renamed = FontFamilyRenamer::rename(data, asset.name);
    const int id = renamed.isEmpty() ? -1 : QFontDatabase::addApplicationFontFromData(renamed);
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(asset.name)) {
        Log::e(QStringLiteral("Font not registered as ") + asset.name + QStringLiteral(": ") +
               file.fileName());
        return false;
    }
    return true;
}

} // namespace

// Outside any namespace: Q_INIT_RESOURCE declares the initialiser where it is used.
static void initFontResource()
{
#ifdef ZENDRA_HAS_FONT_RESOURCE
    // The font resource lives in a static library; naming its initialiser
    // keeps the linker from dropping it.
    Q_INIT_RESOURCE(zendra_fonts);
#endif
}

QStringList AppFonts::registerApplicationFonts()
{
    static QStringList registered;
    initFontResource();
    QStringList failed;
    for (const FontAsset &asset : fontAssets()) {
        if (registered.contains(asset.name)) {
            continue;
        }
        if (registerAsset(asset)) {
            registered.append(asset.name);
            continue;
        }
        failed.append(asset.name);
        // The system may still have the face under its own name.
        QFont::removeSubstitutions(asset.name);
        QFont::insertSubstitution(asset.name, QString::fromLatin1(asset.ownFamily));
    }
    return failed;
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
