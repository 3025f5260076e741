#pragma once
// The model's parameters: the numbers a researcher may change, each with its default (the
// world as first designed), its range, unit and meaning. ParamTable is the one list of them:
// the command lines, the parameter files, the help texts, the tables' columns and the Python
// package all read it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// food_scope's words, by value.
inline constexpr int32_t FoodScopeProgram = 0;  // the food budget carries over from world to world
inline constexpr int32_t FoodScopeWorld = 1;    // every world starts with an empty budget

// Every field is a 32-bit integer, so that the table can point at any of them; each range is
// narrow enough for the 16-bit arithmetic the field feeds.
struct ModelParams {
    int32_t FoodCapacity = 30000;
    int32_t FoodScope = FoodScopeProgram;
    int32_t ScatterFood = 13200;
    int32_t TopUpMax = 53;
    int32_t MaxAnts = 200;
    int32_t AntPropChange = 27;
    int32_t AntLifeGain = 100;
    int32_t AntHungerAge = 50;
    int32_t MaxAntEaters = 100;
    int32_t AntEaterThreshold = 20;
    int32_t AntEaterCullRatio = 3;
    int32_t AntEaterPropChange = 40;
    int32_t AntEaterLifeChange = 150;

    bool operator==(const ModelParams&) const = default;
};

inline constexpr std::array<std::string_view, 2> FoodScopeWords{"program", "world"};

struct ParamInfo {
    std::string_view Name;
    int32_t ModelParams::*Field;
    int32_t Default, Lo, Hi;
    std::string_view Unit;
    std::string_view Meaning;
    std::span<const std::string_view> Words;  // empty for a number; else the value is an index
};

inline constexpr std::array<ParamInfo, 13> ParamTable{{
    {"food_capacity", &ModelParams::FoodCapacity, 30000, 0, 2'000'000'000, "placements",
     "a scatter takes place only if the food budget plus its amount stays at or below this", {}},
    {"food_scope", &ModelParams::FoodScope, FoodScopeProgram, 0, 1, "-",
     "program: the food budget carries over from world to world; world: it starts at 0 in every world",
     FoodScopeWords},
    {"scatter_food", &ModelParams::ScatterFood, 13200, 0, 1'000'000, "placements",
     "food placements of a world's opening scatter and of a left click", {}},
    {"top_up_max", &ModelParams::TopUpMax, 53, 0, 30000, "placements",
     "each tick adds a random 0 to this many food placements", {}},
    {"max_ants", &ModelParams::MaxAnts, 200, 1, 10000, "ants",
     "an ant breeds only while fewer ants than this live", {}},
    {"ant_prop_change", &ModelParams::AntPropChange, 27, 0, 1000, "meals",
     "a child's PropLevel changes by a random -v to v - 1 (0 twice as likely)", {}},
    {"ant_life_gain", &ModelParams::AntLifeGain, 100, 0, 5000, "turns",
     "a child's LifeSpan is its parent's plus this", {}},
    {"ant_hunger_age", &ModelParams::AntHungerAge, 50, 0, 5000, "turns",
     "extra ageing of an ant's turn without food", {}},
    {"max_anteaters", &ModelParams::MaxAntEaters, 100, 1, 10000, "anteaters",
     "an anteater breeds only while fewer anteaters than this live", {}},
    {"anteater_threshold", &ModelParams::AntEaterThreshold, 20, 0, 9999, "ants",
     "more ants than this bring the first anteater", {}},
    {"anteater_cull_ratio", &ModelParams::AntEaterCullRatio, 3, 1, 1000, "anteaters per ant",
     "an anteater is culled while the ants times this are fewer than the anteaters", {}},
    {"anteater_prop_change", &ModelParams::AntEaterPropChange, 40, 0, 1000, "meals",
     "a child anteater's PropLevel changes by -v to v + 1", {}},
    {"anteater_life_change", &ModelParams::AntEaterLifeChange, 150, 0, 5000, "turns",
     "a child anteater's LifeSpan grows by v or v + 1", {}},
}};
inline constexpr std::size_t ParamCount = ParamTable.size();

// The parameters a user named (on a command line, in a file, from Python), with their values.
// Only the named ones get a column in the tables: with none named the tables are as they
// always were.
struct ParamChoice {
    ModelParams Values;
    std::array<bool, ParamCount> Named{};

    bool operator==(const ParamChoice&) const = default;
};

// The row of the parameter called name, or nullptr.
const ParamInfo* FindParam(std::string_view name);
inline std::size_t ParamIndex(const ParamInfo& p) { return static_cast<std::size_t>(&p - ParamTable.data()); }

// A value as typed: a whole number in range (digits, a leading '-' only where the range has
// negatives), or one of the parameter's words. On failure nothing, and *problem says why.
std::optional<int32_t> ParseParamValue(const ParamInfo& p, std::string_view text, std::string* problem);
// The value as it is written in tables and files: digits, or the word.
std::string ParamValueText(const ParamInfo& p, int32_t value);
// "0..2000000000" or "program, world".
std::string ParamRangeText(const ParamInfo& p);
// The table for a --help text: a line a parameter with its default and range, its meaning
// below it, each line indented by indent blanks.
std::string ParamHelpText(int indent);
// "NAME=VALUE" into choice; false with *problem ("unknown parameter ...", "... is too large").
bool ApplyParamAssignment(ParamChoice& choice, std::string_view assignment, std::string* problem);
// Names the parameter and sets its value, which must be in range.
void SetParam(ParamChoice& choice, const ParamInfo& p, int32_t value);

// The named parameters' names (for a header) and values (for a row), each led by a comma:
// ",food_scope,max_ants" and ",world,500"; empty when none is named.
std::string NamedParamHeader(const ParamChoice& choice);
std::string NamedParamFields(const ParamChoice& choice);
