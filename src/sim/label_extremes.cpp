#include "sim/label_extremes.h"

#include <memory>

#include "sim/labels.h"
#include "world_state.h"

std::array<std::string, LabelCount> WidestLabelTexts(const std::string& decimalSeparator) {
    auto w = std::make_unique<World>();  // the labels' writers read a world; 160 KB of grid
    w->Settings.DecimalSeparator = decimalSeparator;
    std::array<std::string, LabelCount> texts;
    char text[LabelTextSize];
    auto take = [&](LabelId id) { texts[static_cast<std::size_t>(id)] = FormatLabel(text, *w, id); };

    w->Stats.Deaths = 9'999'999;  // over one birth: "999999900.0%", nine digits before the point
    w->Stats.Births = 1;
    WriteDeathRate(*w);
    take(LabelId::lblDeath);
    w->Pop.AntCount = 200;
    w->Stats.Births = 200;  // a rate of at most 100 %: the ants alive are among those born
    WritePropagationRate(*w);
    take(LabelId::lblProp);
    w->Stats.Births = 999'999;
    WriteGenerations(*w);
    take(LabelId::lblGen);
    WritePopulation(*w);
    take(LabelId::lblCount);
    w->Loop.Ticks = 9'999'999'999.0;  // ten digits
    WriteTicks(*w);
    take(LabelId::lblTick);

    w->Stats.FastestSpeed = 999;
    WriteFastest(*w);
    take(LabelId::lblFast);
    w->Stats.LongestLife = 99'999;
    WriteLongestLife(*w);
    take(LabelId::lblLLife);
    w->Stats.LowestProp = 999;
    WriteLowestPropRecord(*w);  // "Level", the longer of its two words
    take(LabelId::lblHProp);
    w->Pop.AntEaterCount = 100;  // the list's limit
    WriteEaterNumber(*w);
    take(LabelId::lblEaterNum);

    w->Pop.AntCount = 1;
    w->Stats.TotalSpeed = 999.9;
    w->Stats.TotalLife = 99'999.9;
    w->Stats.TotalProp = 999.9;
    WriteAverages(*w);
    take(LabelId::lblASpeed);
    take(LabelId::lblALife);
    take(LabelId::lblAProp);
    return texts;
}
