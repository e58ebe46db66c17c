#pragma once

#include <QString>
#include <QStringList>

// The application's font families. Views and text styles name them by the
// design's family names ("Roboto_Medium", "Trebuchet_MS", ...); each name is
// registered as a family of its own holding exactly one face, shipped as a
// resource under ":/assets/fonts/". An openly licensed humanist sans (Noto
// Sans) stands in for the Trebuchet MS names. The CJK collection keeps its own
// names and is reached under "Noto_Sans_SC_Regular" through a font substitution.
class AppFonts
{
public:
    static inline const QString robotoRegular = QStringLiteral("Roboto_Regular");
    static inline const QString robotoMedium = QStringLiteral("Roboto_Medium");
    static inline const QString robotoBold = QStringLiteral("Roboto_Bold");
    static inline const QString trebuchetMs = QStringLiteral("Trebuchet_MS");
    static inline const QString trebuchetMsBold = QStringLiteral("Trebuchet_MS_Bold");
    static inline const QString interRegular = QStringLiteral("Inter_Regular");
    static inline const QString interMedium = QStringLiteral("Inter_Medium");
    static inline const QString notoSansScRegular = QStringLiteral("Noto_Sans_SC_Regular");
    static inline const QString notoSansThaiRegular = QStringLiteral("Noto_Sans_Thai_Regular");
    static inline const QString notoSansArabicRegular = QStringLiteral("Noto_Sans_Arabic_Regular");

    // Registers the shipped faces with QFontDatabase under their design
    // names. Call at start-up after the QApplication exists (calling again
    // registers nothing twice). The faces are used where they stand in the
    // program, without a copy. The CJK collection waits until a language or a
    // glyph needs it: the language on show (followed from then on) draws with
    // it, or no installed face draws Chinese or Japanese; until then the
    // system's face of its name stands in. Answers the design names that could
    // not be registered; each is logged and falls back to the system's font of
    // the same face.
    static QStringList registerApplicationFonts();
    // Registers one shipped face now (true when it is, or already was).
    static bool registerFamily(const QString &familyName);
    static bool isRegistered(const QString &familyName);

    // Every design name, in the design's order.
    static QStringList familyNames();
    // Resource path of the file behind a design name ("" for other names).
    static QString resourcePath(const QString &familyName);
};
