#pragma once
// Fingerprints of the world for the runner's trace: two runs that print the same hashes after a
// tick hold the same grid and the same creatures. FNV-1a 64-bit, over a byte layout fixed here
// (not the in-memory layout of the structs), so the values are the same on every machine.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct World;
struct WorldGrid;
struct Population;

inline constexpr uint64_t FnvOffsetBasis = 0xcbf29ce484222325ull;
inline constexpr uint64_t FnvPrime = 0x100000001b3ull;

inline uint64_t FnvAddByte(uint64_t hash, uint8_t byte) { return (hash ^ byte) * FnvPrime; }

// The 40,401 cell codes, one byte each, in the order X + 201 * Y. Not const: the grid keeps the
// hash's sums per block of cells, and the blocks written since the last hash are brought up to
// date here.
uint64_t HashGrid(WorldGrid& g);
// Ant slots 1..AntCount, then anteater slots 1..AntEaterCount; per creature PosX, PosY, Speed,
// Age, LifeSpan, FoodEaten, PropLevel as 16-bit little-endian, then Direction as 32-bit
// little-endian.
uint64_t HashLists(const Population& p);

// "tick=T ants=A eaters=E food=F births=B deaths=D grid=<16 hex> lists=<16 hex>", no newline.
// buf must hold TraceLineSize characters. Not const for the grid hash's sake.
inline constexpr std::size_t TraceLineSize = 192;
std::string_view FormatTraceLine(char* buf, World& w);
