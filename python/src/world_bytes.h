#pragma once
// A World as bytes and back, for pickling: every part of the state, so that the world read back
// runs on exactly as the one written would have. The bytes are for the same build (the version
// and the parts' sizes head them): a pickle moves a world between processes of one cluster, it
// is no archive format.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "ui/window_layout.h"

struct World;

// A label's literal and suffix are views of the program's constant texts. A world read back in
// another process views its own copies of those texts instead, kept here; the world must not
// outlive them.
struct LabelTextStore {
    std::array<std::string, LabelCount> Literals, Suffixes;
};

std::string SaveWorld(const World& w);

// A copied vector has no spare room, but a world's lists must keep the room a run's start gave
// them (a full population of each kind), so that births never move a list under a creature
// being read. For a world copied or read back before it runs on.
void ReserveLists(World& w);

// Fills w (a freshly made World) from bytes made by SaveWorld; the label texts go to texts.
// False with a reason when the bytes are not such a world of this build.
bool LoadWorld(std::string_view bytes, World& w, LabelTextStore& texts, std::string* error);
