// The window's frame and its statistics panel, as a user sees them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include <QApplication>
#include <QPainter>
#include <QScreen>

#include "sim/label_extremes.h"
#include "ui/qt/icon.h"
#include "window_fixture.h"

namespace {

// The layout in pixels at 15 twips to the pixel, written out here rather than derived from the
// window's own table, so that a slip in either shows.
struct LabelCase {
    LabelId Id;
    QRect Pixels;
    std::string Text;
};
const LabelCase LabelCases[] = {
    {LabelId::lblCount, {0, 408, 129, 17}, "Number :"},
    {LabelId::lblGen, {0, 424, 129, 17}, "Generations : "},
    {LabelId::lblDeath, {0, 440, 129, 17}, "Death Rate : "},
    {LabelId::lblProp, {0, 456, 129, 17}, "Propegation Rate :"},
    {LabelId::lblTick, {0, 472, 129, 17}, "Ticks : "},
    {LabelId::lblFast, {144, 408, 129, 17}, "Fastest :"},
    {LabelId::lblLLife, {144, 424, 129, 17}, "Longest Life :"},
    {LabelId::lblHProp, {144, 440, 129, 17}, "Lowest Prop. Level :"},
    {LabelId::lblEaterNum, {144, 464, 129, 17}, "Ant Eater Number : 0"},
    {LabelId::lblASpeed, {288, 408, 153, 17}, "Average Speed :"},
    {LabelId::lblALife, {288, 424, 153, 17}, "Average Life Span :"},
    {LabelId::lblAProp, {288, 440, 153, 17}, "Average Pop. Level :"},
};

// How a label with this text and this size must look: white, default font, top-left, one line,
// cut at its edges, on the black window.
QImage RenderLabel(const QFont& font, QSize size, const QString& text) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return img;
}

int BrightPixels(const QImage& img, QRect area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) > 96) ++n;
    return n;
}

class WindowLayout : public ::testing::Test {
protected:
    ShownWindow S;
    FrmLife& Win = S.Window;
};

TEST_F(WindowLayout, FrameIsFixedCentredAndCaptioned) {
    EXPECT_EQ(Win.windowTitle().toStdString(), "Plorvane");
    const QScreen* screen = Win.screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FLOAT_EQ(S.Surface().TwipsPerPixelX(), float(1440.0 / screen->logicalDotsPerInchX()));
    EXPECT_FLOAT_EQ(S.Surface().TwipsPerPixelY(), float(1440.0 / screen->logicalDotsPerInchY()));
    // The test platforms have the standard 96 dots per inch: 6750 x 7290 twips are 450 x 486.
    ASSERT_FLOAT_EQ(S.Surface().TwipsPerPixelX(), 15.0f);
    EXPECT_EQ(Win.size(), QSize(450, 486));
    EXPECT_EQ(Win.minimumSize(), QSize(450, 486));
    EXPECT_EQ(Win.maximumSize(), QSize(450, 486));
    Win.resize(800, 700);
    EXPECT_EQ(Win.size(), QSize(450, 486)) << "the user cannot resize the window";

    const Qt::WindowFlags f = Win.windowFlags();
    EXPECT_TRUE(f & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(f & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(f & Qt::WindowMaximizeButtonHint);

    const QRect avail = screen->availableGeometry();
    const QPoint wanted(avail.x() + (avail.width() - 450) / 2, avail.y() + (avail.height() - 486) / 2);
    EXPECT_LE((Win.pos() - wanted).manhattanLength(), 2) << "at " << Win.x() << "," << Win.y();
}

TEST_F(WindowLayout, IconIs32By32In16Colours) {
    const QImage icon = PlorvaneIconImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(icon.format(), QImage::Format_Indexed8);
    EXPECT_EQ(icon.colorCount(), 16);
    std::set<int> used;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) used.insert(icon.pixelIndex(x, y));
    EXPECT_GE(used.size(), 4u) << "a picture, not a blank";
    EXPECT_FALSE(Win.windowIcon().isNull());
}

TEST_F(WindowLayout, NothingTakesTheFocus) {
    EXPECT_EQ(Win.focusPolicy(), Qt::NoFocus);
    for (const QWidget* child : Win.findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
}

TEST_F(WindowLayout, LabelsShowTheirDesignTextsInTheirRectangles) {
    const QImage shot = S.Shot();
    for (const LabelCase& c : LabelCases) {
        SCOPED_TRACE(std::string(LayoutOf(c.Id).Name));
        EXPECT_EQ(Win.LabelRect(c.Id), c.Pixels);
        EXPECT_EQ(S.Surface().LabelText(c.Id), c.Text);  // trailing blanks included

        // lblTick reaches below the client area; only what is inside can be seen.
        const QRect visible = c.Pixels.intersected(Win.rect());
        const QImage want = RenderLabel(Win.font(), c.Pixels.size(), QString::fromStdString(c.Text))
                                .copy(visible.translated(-c.Pixels.topLeft()));
        ASSERT_GT(BrightPixels(want, want.rect()), 0) << "the default font draws nothing";
        EXPECT_TRUE(shot.copy(visible) == want) << "the label does not look as rendered";
    }
}

TEST_F(WindowLayout, DividersAreWhiteAndTheRestOfThePanelIsBlack) {
    const QImage shot = S.Shot();
    const QRect lines[] = {{136, 408, 1, 73}, {280, 408, 1, 73}};  // (x, 408) to (x, 480)
    EXPECT_EQ(Win.LineRect(0), lines[0]);
    EXPECT_EQ(Win.LineRect(1), lines[1]);
    auto inAny = [](const auto& rects, QPoint p) {
        for (const QRect& r : rects)
            if (r.contains(p)) return true;
        return false;
    };
    std::vector<QRect> labels;
    for (const LabelCase& c : LabelCases) labels.push_back(c.Pixels);
    int wrong = 0;
    for (int y = 402; y < 486; ++y) {
        for (int x = 0; x < 450; ++x) {
            const QPoint p(x, y);
            if (inAny(labels, p)) continue;
            const QRgb want = inAny(lines, p) ? PixelWhite : PixelBlack;
            if (shot.pixel(p) != want && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << shot.pixel(p);
        }
    }
    EXPECT_EQ(wrong, 0);
}

// The widest text each label shows in a long run, painted whole: every lit pixel that the text
// has on a wide strip is there in the label, none cut off at its edges.
TEST_F(WindowLayout, TheWidestTextsOfALongRunFitTheirLabelsWhole) {
    for (const std::string separator : {".", ","}) {
        SCOPED_TRACE("separator " + separator);
        const auto widest = WidestLabelTexts(separator);
        for (const LabelLayout& l : Labels) S.Surface().SetLabelText(l.Id, widest[static_cast<std::size_t>(l.Id)]);
        const QImage shot = S.Shot();
        for (const LabelLayout& l : Labels) {
            const QString text = QString::fromStdString(widest[static_cast<std::size_t>(l.Id)]);
            const QRect box = Win.LabelRect(l.Id);
            // Inside the window: lblTick's rectangle reaches past the client area's bottom.
            const QRect shown = box.intersected(Win.rect());
            const QImage whole = RenderLabel(Win.font(), QSize(box.width() * 3, box.height()), text);
            EXPECT_EQ(BrightPixels(shot, shown), BrightPixels(whole, whole.rect()))
                << l.Name << ": \"" << text.toStdString() << "\" is cut";
        }
    }
    EXPECT_EQ(Win.font().family(), QStringLiteral("DejaVu Sans Condensed"));
    EXPECT_GE(Win.font().pixelSize(), 10) << "readable";
}

TEST_F(WindowLayout, LongTextsAreCutAtTheLabelEdge) {
    const std::string longText = "Population : 123456789012345678901234567890123456789";
    S.Surface().SetLabelText(LabelId::lblCount, longText);
    S.Surface().SetLabelText(LabelId::lblASpeed, "Average Speed : 98765432109876543210987654321");
    const QImage shot = S.Shot();

    const QRect count = Win.LabelRect(LabelId::lblCount);
    EXPECT_TRUE(shot.copy(count) == RenderLabel(Win.font(), count.size(), QString::fromStdString(longText)));
    EXPECT_GT(BrightPixels(shot, QRect(count.right() - 10, count.top(), 10, count.height())), 0)
        << "the text should run up to the edge";
    // Between lblCount's right edge and the first divider, and right of lblASpeed, all black.
    EXPECT_EQ(BrightPixels(shot, QRect(129, 408, 7, 17)), 0);
    EXPECT_EQ(BrightPixels(shot, QRect(441, 408, 9, 17)), 0);
    EXPECT_EQ(S.Surface().LabelText(LabelId::lblCount), longText);
}

}  // namespace
