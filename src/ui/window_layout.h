#pragma once
// The window's fixed layout in twips (15 twips to the pixel on a standard screen), and the
// texts its labels show until the simulation first writes them.
#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::string_view WindowCaption = "Plorvane";
inline constexpr int ClientWidthTwips = 6750;   // 450 px
inline constexpr int ClientHeightTwips = 7290;  // 486 px

enum class LabelId : uint8_t {
    lblCount, lblGen, lblDeath, lblProp, lblTick,
    lblFast, lblLLife, lblHProp, lblEaterNum,
    lblASpeed, lblALife, lblAProp,
};
inline constexpr int LabelCount = 12;

struct LabelLayout {
    LabelId Id;
    std::string_view Name;
    int Left, Top, Width, Height;  // twips
    std::string_view DesignText;   // exact, trailing blanks included
};

inline constexpr std::array<LabelLayout, LabelCount> Labels{{
    {LabelId::lblCount, "lblCount", 0, 6120, 1935, 255, "Number :"},
    {LabelId::lblGen, "lblGen", 0, 6360, 1935, 255, "Generations : "},
    {LabelId::lblDeath, "lblDeath", 0, 6600, 1935, 255, "Death Rate : "},
    {LabelId::lblProp, "lblProp", 0, 6840, 1935, 255, "Propegation Rate :"},
    {LabelId::lblTick, "lblTick", 0, 7080, 1935, 255, "Ticks : "},
    {LabelId::lblFast, "lblFast", 2160, 6120, 1935, 255, "Fastest :"},
    {LabelId::lblLLife, "lblLLife", 2160, 6360, 1935, 255, "Longest Life :"},
    {LabelId::lblHProp, "lblHProp", 2160, 6600, 1935, 255, "Lowest Prop. Level :"},
    {LabelId::lblEaterNum, "lblEaterNum", 2160, 6960, 1935, 255, "Ant Eater Number : 0"},
    {LabelId::lblASpeed, "lblASpeed", 4320, 6120, 2295, 255, "Average Speed :"},
    {LabelId::lblALife, "lblALife", 4320, 6360, 2295, 255, "Average Life Span :"},
    {LabelId::lblAProp, "lblAProp", 4320, 6600, 2295, 255, "Average Pop. Level :"},
}};

inline constexpr const LabelLayout& LayoutOf(LabelId id) { return Labels[static_cast<int>(id)]; }

struct LineLayout {
    std::string_view Name;
    int X1, Y1, X2, Y2;  // twips; white, solid, one pixel wide
};

inline constexpr std::array<LineLayout, 2> DividerLines{{
    {"lnBreak1", 2040, 6120, 2040, 7200},
    {"lnBreak2", 4200, 6120, 4200, 7200},
}};
