#include "ui/qt/icon.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

namespace {
// An ant among food, with an anteater's snout creeping in: the field's own colours on a
// 16-colour palette.
const char* const IconXpm[] = {
    "32 32 16 1",
    ". c #000000",
    "r c #800000",
    "G c #008000",
    "o c #808000",
    "n c #000080",
    "p c #800080",
    "t c #008080",
    "s c #C0C0C0",
    "d c #808080",
    "R c #FF0000",
    "g c #00C000",
    "y c #FFFF00",
    "b c #0000FF",
    "m c #FF00FF",
    "c c #00FFFF",
    "w c #FFFFFF",
    "..g...g.....g...g...g.g.....g...",
    "................................",
    "..........g.....g.g.....g.......",
    "................................",
    "..g.g.g...................ss....",
    "........................ss......",
    "......g.....g...g.......s.......",
    ".................s.....s........",
    "............s....s....s...sss...",
    "............s...s...www..s...s..",
    "g.g.g...g....s..s..wwwnws.......",
    ".............s..s..wwwww........",
    "......g.g.....s.s..wwwww........",
    "..............s.s...www.........",
    "......g........wwwssg...g.g.g.g.",
    "..............wwwww.............",
    "..g.g.g.g...g.wwwww...ss..g.....",
    "........wwwww.swww.sss..........",
    "....g.gwwwwwwws.s.....g...g.....",
    "......wwwwwwwww..s..............",
    "......wwssswwww..s..............",
    "......wssssswww...s.............",
    "......gwssswww....s.............",
    "........wwwww.s....s............",
    "g.g...........s.g...........g...",
    "..............s.................",
    "..............g.g.g.....g....mmm",
    "...........................m.mmm",
    "....g.g...............g..mmmmmmm",
    "........................mmmmmmmm",
    "....g................mmm..mmmmmm",
    ".....................p.....mmmmm",
};
}  // namespace

QImage PlorvaneIconImage() {
    QImage image(IconXpm);
    // Keep exactly the sixteen colours of the picture, whatever the reader made of it.
    QList<QRgb> palette;
    for (int i = 1; i <= 16; ++i) palette.push_back(QColor(QString::fromLatin1(IconXpm[i] + 4)).rgb());
    return image.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither);
}

QIcon PlorvaneIcon() { return QIcon(QPixmap::fromImage(PlorvaneIconImage())); }
