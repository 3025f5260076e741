#pragma once
// Every label text: a literal and one number, written as a whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/window_layout.h"

struct World;

// Formatters write into buf and return the text; buf must hold 64 characters.
inline constexpr std::size_t FormatBufferSize = 64;
std::string_view FormatDecimal(char* buf, int64_t value);
// Pattern "0.0": 15 significant digits first, then a half away from zero at one decimal.
std::string_view FormatOneDecimal(char* buf, double value, std::string_view separator);
// Pattern "0": the whole number, never an exponent.
std::string_view FormatWhole(char* buf, double value);

// The writers keep the literal (a static text) and the number; the text is made when it is read.
void WriteLabelDecimal(World& w, LabelId id, std::string_view literal, int64_t value);
void WriteLabelOneDecimal(World& w, LabelId id, std::string_view literal, double value,
                          std::string_view suffix = {});
void WriteLabelWhole(World& w, LabelId id, std::string_view literal, double value);

// A label's text as last written (its design text before that), the same whenever it is read.
// text must hold LabelTextSize characters.
inline constexpr std::size_t LabelTextSize = 160;
std::string_view FormatLabel(char* text, const World& w, LabelId id);
// Hands the text of every label written since the last call to the screen: the window calls
// it when it repaints, the runner once at the end.
void ShowWrittenLabels(World& w);

// The writes the procedures make, each with its literal.
void WriteDeathRate(World& w);         // lblDeath
void WriteGenerations(World& w);       // lblGen
void WritePropagationRate(World& w);   // lblProp
void WriteFastest(World& w);           // lblFast
void WriteLongestLife(World& w);       // lblLLife
void WriteLowestPropAtStart(World& w); // lblHProp, "Rate" at the start of a run
void WriteLowestPropRecord(World& w);  // lblHProp, "Level" on a new record
void WriteAverages(World& w);          // lblASpeed, lblALife, lblAProp
void WriteEaterNumber(World& w);       // lblEaterNum
void WritePopulation(World& w);        // lblCount
void WriteTicks(World& w);             // lblTick
// The labels of a tick's end without a drawing pause: WriteAverages (while ants live),
// WritePopulation and WriteTicks, in one write where nothing sees each of them.
void WriteTickLabels(World& w);
