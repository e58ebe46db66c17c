// Build step: gives a font file the family name the application draws it under
// (see res/app_fonts.cmake), so the program registers the shipped bytes as
// they stand instead of a renamed copy made at every start.
//
//     zendra_font_rename <font file> <output file> <family name>
#include "res/font_family_renamer.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zendra_font_rename <font file> <output file> <family name>\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zendra_font_rename: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray renamed = FontFamilyRenamer::rename(input.readAll(), QString::fromUtf8(argv[3]));
    if (renamed.isEmpty()) {
        std::fprintf(stderr, "zendra_font_rename: %s is not a single font with a naming table\n", argv[1]);
        return 1;
    }
    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) || output.write(renamed) != renamed.size()) {
        std::fprintf(stderr, "zendra_font_rename: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
